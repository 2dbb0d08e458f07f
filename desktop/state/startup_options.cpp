#include "desktop/state/startup_options.hpp"

#include <algorithm>
#include <string_view>

namespace ov::desktop {
namespace {

// The argument right after the first occurrence of word, when there is one.
std::optional<std::string> option_value(std::span<const std::string> args, std::string_view word) {
  const auto found = std::ranges::find(args, word);
  if (found == args.end() || found + 1 == args.end()) return std::nullopt;
  return *(found + 1);
}

}  // namespace

StartupOptions read_startup_options(std::span<const std::string> args) {
  return {
      .open = option_value(args, "--open"),
      .theme = option_value(args, "--theme"),
      .ask = option_value(args, "--ask"),
  };
}

}  // namespace ov::desktop
