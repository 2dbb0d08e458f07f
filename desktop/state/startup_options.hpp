// The options the window starts with, read from the command line.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace ov::desktop {

// Each option is the argument right after the first occurrence of its option
// word (whatever that argument is); absent when the word does not occur or is
// the last argument.
struct StartupOptions {
  std::optional<std::string> open;   // --open <model>/<capability>
  std::optional<std::string> theme;  // --theme dark|light
  std::optional<std::string> ask;    // --ask "question"
  friend bool operator==(const StartupOptions&, const StartupOptions&) = default;
};
StartupOptions read_startup_options(std::span<const std::string> args);

}  // namespace ov::desktop
