// The process entry of orvane-mechanical-engineering. Console output goes to
// the standard streams: on this platform there is no parent console to attach.
#include <iostream>

#include "desktop/app/entry.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args = ov::desktop::arguments(argc, argv);
  if (const std::optional<int> code = ov::desktop::answer_console_request(args, std::cout)) return *code;
  if (const std::optional<int> code = ov::desktop::refuse_unbuilt_request(args, std::cerr)) return *code;

  // Without a console request the program's work is the window's, which
  // starts from these options.
  [[maybe_unused]] const ov::desktop::StartupOptions options = ov::desktop::read_startup_options(args);
  return 0;
}
