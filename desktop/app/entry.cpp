#include "desktop/app/entry.hpp"

#include <algorithm>

#include "desktop/data/catalog.hpp"
#include "desktop/selftest/selftest.hpp"

namespace ov::desktop {
namespace {

bool has_argument(std::span<const std::string> args, std::string_view word) {
  return std::ranges::find(args, word) != args.end();
}

// The argument right after the first occurrence of word, when there is one.
std::optional<std::string> option_value(std::span<const std::string> args, std::string_view word) {
  const auto found = std::ranges::find(args, word);
  if (found == args.end() || found + 1 == args.end()) return std::nullopt;
  return *(found + 1);
}

}  // namespace

std::string product_name() {
  const IndexModel* entry = find_model(load_catalog(), model_id);
  if (entry == nullptr) return "Orvane";
  return "Orvane " + entry->display;
}

std::string app_id() { return "orvane-" + std::string("mechanical-engineering"); }

std::string version_line() {
  return product_name() + " " + std::string(app_version) + " (model " + std::string(model_id) + ")";
}

std::string usage_line() {
  return "usage: " + app_id() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

StartupOptions read_startup_options(std::span<const std::string> args) {
  return {
      .open = option_value(args, "--open"),
      .theme = option_value(args, "--theme"),
      .ask = option_value(args, "--ask"),
  };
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
