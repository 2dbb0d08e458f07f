/*
 * Turns the process arguments into a list and answers the console-only requests before any window
 * opens. Version and help print one line and give exit code 0, and the self-test request gives the
 * self-test's code; each returns nullopt when its flag is absent.
 */
#include "desktop/app/entry.hpp"

#include <algorithm>
#include <string_view>

#include "desktop/data/product.hpp"
#include "desktop/selftest/selftest.hpp"

namespace ov::desktop {
namespace {

bool has_argument(std::span<const std::string> args, std::string_view word) {
  return std::ranges::find(args, word) != args.end();
}

}  // namespace

std::string usage_line() {
  return "usage: " + app_id() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

std::vector<std::string> arguments(int argc, char** argv) {
  // An argc of 0 or 1 gives an empty list, so argv + 1 is never read past its end.
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<int> answer_console_request(std::span<const std::string> args, std::ostream& out) {
  if (has_argument(args, "--version") || has_argument(args, "-V")) {
    out << version_line() << '\n';
    return 0;
  }
  if (has_argument(args, "--help") || has_argument(args, "-h")) {
    out << usage_line() << '\n';
    return 0;
  }
  return std::nullopt;
}

std::optional<int> run_selftest_request(std::span<const std::string> args) {
  if (!has_argument(args, "--selftest")) return std::nullopt;
  return selftest();
}

}  // namespace ov::desktop
