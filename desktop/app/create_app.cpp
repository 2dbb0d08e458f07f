#include "desktop/app/create_app.hpp"

#include "desktop/style/theme.hpp"

namespace ov::desktop {

AppState create_app(ImGuiContext* toolkit, std::shared_ptr<RepaintHandle> context, const StartupOptions& options,
                    bool (*system_dark)()) {
  install_fonts(toolkit);
  const bool dark = choose_dark(options.theme, system_dark);
  apply_theme(toolkit, dark);
  AppState app = make_app_state(dark);
  app.context = std::move(context);
  // Without the warm-up the model is built on first use instead.
  start_worker(warm_up);
  apply_startup_options(app, options);
  return app;
}

}  // namespace ov::desktop
