// The program's entry: the names it presents itself under, the console
// requests of the command line and the start-up options.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::desktop {

// The application version; the model id is model_id (catalog.hpp).
inline constexpr std::string_view app_version = OV_APP_VERSION;

// "Orvane {display}" with the display name of this model's catalog entry;
// "Orvane" alone when the catalog has no such entry. Made afresh at each call.
std::string product_name();

// "orvane-mechanical-engineering": the usage line's program name and the
// window's application id.
std::string app_id();

// "Orvane Mechanical Engineering 1.2.0 (model mechanical_engineering)"
std::string version_line();
// usage: orvane-mechanical-engineering [--open <model>/<capability>] ...
std::string usage_line();

// The command-line arguments after the program name.
std::vector<std::string> arguments(int argc, char** argv);

// The options the window starts with, each the argument right after the first
// occurrence of its option word (whatever that argument is); absent when the
// word does not occur or is the last argument.
struct StartupOptions {
  std::optional<std::string> open;   // --open <model>/<capability>
  std::optional<std::string> theme;  // --theme dark|light
  std::optional<std::string> ask;    // --ask "question"
  friend bool operator==(const StartupOptions&, const StartupOptions&) = default;
};
StartupOptions read_startup_options(std::span<const std::string> args);

// The console requests, looked for among all arguments by exact,
// case-sensitive equality: "--version" or "-V" prints the version line, else
// "--help" or "-h" the usage line, each followed by a newline on `out`.
// Returns the exit code when a request was answered, nullopt otherwise.
std::optional<int> answer_console_request(std::span<const std::string> args, std::ostream& out);

// "--selftest" among the arguments runs the self-test on the standard
// streams and gives its exit code (0 for PASS, 1 for FAIL). Returns nullopt
// when it is absent. The console requests above come first.
std::optional<int> run_selftest_request(std::span<const std::string> args);

}  // namespace ov::desktop
