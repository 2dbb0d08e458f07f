// The program's entry: the console requests of the command line and its
// usage line.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace ov::desktop {

// usage: orvane-mechanical-engineering [--open <model>/<capability>] ...
std::string usage_line();

// The command-line arguments after the program name.
std::vector<std::string> arguments(int argc, char** argv);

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
