// The process entry of orvane-mechanical-engineering. Console output goes to
// the standard streams: on this platform there is no parent console to attach.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "desktop/app/entry.hpp"
#include "desktop/app/window.hpp"
#include "desktop/compute/runner.hpp"
#include "desktop/state/startup_options.hpp"

namespace {

// Ends the process. A computation may still run on a worker when the window
// closes; the process then ends without destroying the shared records the
// worker reads.
int finish(int code) {
  if (ov::desktop::live_workers() > 0) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = ov::desktop::arguments(argc, argv);
  if (const std::optional<int> code = ov::desktop::answer_console_request(args, std::cout)) return *code;
  if (const std::optional<int> code = ov::desktop::run_selftest_request(args)) return *code;

  const ov::desktop::StartupOptions options = ov::desktop::read_startup_options(args);
  const auto shown = ov::desktop::run_window(ov::desktop::window_options(), options);
  if (!shown) {
    std::cerr << "Orvane could not open its window: " << shown.error() << '\n';
    return finish(1);
  }
  return finish(0);
}
