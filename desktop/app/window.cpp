/*
 * Opens the GLFW window with an OpenGL 3 context, builds the toolkit context over a font atlas
 * rasterised on another thread in the meantime, creates the application state and runs the frame
 * loop until the window closes. Each frame polls or waits for events, starts the backend and
 * toolkit frames, calls update, then renders onto a framebuffer cleared to the theme's background
 * and swaps. A failure before the loop returns the last GLFW error text, or a fixed fallback,
 * after tearing down what was already made.
 */
#include "desktop/app/window.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb/stb_image.h>

#include <memory>
#include <thread>

#include "desktop/app/create_app.hpp"
#include "desktop/app/update.hpp"
#include "desktop/data/product.hpp"
#include "desktop/style/system_theme.hpp"
#include "desktop/style/theme.hpp"

extern "C" {
// These symbols bracket the embedded PNG, so its byte size is the distance between them.
extern const char ov_icon_png[], ov_icon_png_end[];
}

namespace ov::desktop {
namespace {

// The last error GLFW reported, for the window-failure message.
std::string& last_glfw_error() {
  static std::string text;
  return text;
}

void record_glfw_error(int, const char* description) { last_glfw_error() = description; }

std::unexpected<std::string> window_error(std::string_view fallback) {
  return std::unexpected(last_glfw_error().empty() ? std::string(fallback) : last_glfw_error());
}

// Frames drawn after the last input before the loop waits again: the toolkit
// settles hover and layout over a couple of frames.
constexpr int settle_frames = 3;

bool any_page_running(const AppState& app) {
  const CapabilityPage* page = app.page();
  return page != nullptr && page->running;
}

}  // namespace

std::optional<IconImage> decode_icon() {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(ov_icon_png),
                                          static_cast<int>(ov_icon_png_end - ov_icon_png), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  // Four channels were requested, so the buffer holds width * height * 4 bytes whatever the file's
  // channel count. The pixels are copied out before stb's buffer is freed.
  IconImage icon{width, height, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return icon;
}

WindowOptions window_options() {
  return {.title = product_name(), .app_id = app_id(), .icon = decode_icon()};
}

std::expected<void, std::string> run_window(const WindowOptions& options, const StartupOptions& startup,
                                            const FrameHooks* hooks) {
  // The fonts are rasterised while the window and its context are made.
  ImFontAtlas atlas;
  std::thread fonts([&atlas] { install_fonts(atlas); });
  // On any early return, this guard joins the font thread before the atlas it writes goes out of
  // scope. Destroying a joinable std::thread would terminate the process.
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join_fonts{fonts};

  glfwSetErrorCallback(record_glfw_error);
  if (glfwInit() == GLFW_FALSE) return window_error("the window system is not available");

  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    auto error = window_error("the window cannot be created");
    glfwTerminate();
    return error;
  }
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (options.icon) {
    GLFWimage image{options.icon->width, options.icon->height, const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window, 1, &image);
  }
  glfwMakeContextCurrent(window);
  // With hooks, frames render unthrottled; otherwise each swap waits for the display's refresh.
  glfwSwapInterval(hooks != nullptr ? 0 : 1);

  IMGUI_CHECKVERSION();
  // The atlas must be complete before the toolkit context takes it.
  fonts.join();
  ImGuiContext* toolkit = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is stored between runs
  io.LogFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  if (!ImGui_ImplOpenGL3_Init("#version 130")) {
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(toolkit);
    glfwDestroyWindow(window);
    glfwTerminate();
    return std::unexpected("OpenGL 3 is not available");
  }

  auto repaint = std::make_shared<RepaintHandle>();
  // A worker's repaint request posts an empty event, which ends a pending glfwWaitEventsTimeout.
  repaint->attach([] { glfwPostEmptyEvent(); });
  {
    AppState app = create_app(toolkit, repaint, startup, system_prefers_dark);
    int idle_frames = 0;
    for (int frame = 0; !glfwWindowShouldClose(window); ++frame) {
      // The loop blocks only after settle_frames frames since the last wait, with no hooks and no
      // page running. The wait ends on input, a posted empty event or after 0.5 s, and the counter
      // restarts, so each wake draws three frames before waiting again.
      if (hooks == nullptr && idle_frames >= settle_frames && !any_page_running(app)) {
        glfwWaitEventsTimeout(0.5);
        idle_frames = 0;
      } else {
        glfwPollEvents();
      }
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      if (hooks != nullptr && hooks->before_frame) hooks->before_frame(frame);
      ImGui::NewFrame();
      update(app);
      ImGui::Render();
      int width = 0;
      int height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      glViewport(0, 0, width, height);
      const Rgba clear = palette(app.dark).background;
      glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      // A hook returning true ends the loop before this frame is shown.
      if (hooks != nullptr && hooks->after_render && hooks->after_render(frame, app)) break;
      glfwSwapBuffers(window);
      ++idle_frames;
    }
    // Workers still running find nobody to wake and a closed channel.
    repaint->detach();
  }
  // The application state was destroyed at the end of the block above, before the toolkit and
  // window it used are torn down in reverse order of creation.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(toolkit);
  glfwDestroyWindow(window);
  glfwTerminate();
  return {};
}

}  // namespace ov::desktop
