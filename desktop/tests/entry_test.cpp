/*
 * Tests the command-line entry. answer_console_request is checked for its --version and --help
 * handling, and read_startup_options for its --open, --theme and --ask parsing. The built
 * executable, at the path in OV_EXECUTABLE, is then run through a shell with the display variables
 * removed. Those runs check its console answers, the precedence of those answers over --selftest,
 * and the report it gives when its window cannot open.
 */
#include "desktop/app/entry.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "desktop/data/product.hpp"
#include "desktop/state/startup_options.hpp"

namespace ov::desktop {
namespace {

const std::string version = "Orvane Mechanical Engineering 1.2.0 (model mechanical_engineering)\n";
const std::string usage =
    "usage: orvane-mechanical-engineering [--open <model>/<capability>] [--theme dark|light] "
    "[--ask \"question\"] | --selftest | --version\n";

TEST(Entry, Names) {
  EXPECT_EQ(product_name(), "Orvane Mechanical Engineering");
  EXPECT_EQ(app_id(), "orvane-mechanical-engineering");
}

struct ConsoleCase {
  std::vector<std::string> args;
  std::optional<int> code;
  std::string out;
};

TEST(Entry, ConsoleRequests) {
  // Version wins over help in either order. An option word counts wherever it appears, even as
  // another option's value. Only exact spellings count. No console request means an empty result
  // and no output.
  const ConsoleCase cases[] = {
      {{"--version"}, 0, version},
      {{"-V"}, 0, version},
      {{"-V", "--help"}, 0, version},
      {{"--help", "--version"}, 0, version},
      {{"--help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"--help", "--selftest"}, 0, usage},
      {{"--ask", "--version"}, 0, version},  // an option word counts even as another option's value
      {{"--open", "mechanical_engineering/-h"}, std::nullopt, ""},
      {{}, std::nullopt, ""},
      {{"--VERSION", "-v", "--version=1", "--vers", "-H", "help"}, std::nullopt, ""},
      {{"--selftest"}, std::nullopt, ""},
  };
  for (const ConsoleCase& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(answer_console_request(c.args, out), c.code) << testing::PrintToString(c.args);
    EXPECT_EQ(out.str(), c.out) << testing::PrintToString(c.args);
  }
}

struct OptionsCase {
  std::vector<std::string> args;
  StartupOptions options;
};

TEST(Entry, StartupOptions) {
  // The word after an option is taken as its value even when it looks like an option, and an
  // option lacking a value is ignored. The first --open wins, stray words are skipped, and names
  // are case-sensitive with no "=" form.
  const OptionsCase cases[] = {
      {{}, {}},
      {{"--open", "--theme", "dark"}, {.open = "--theme", .theme = "dark"}},
      {{"--theme"}, {}},
      {{"--ask", "q", "--theme"}, {.ask = "q"}},
      {{"--open", "a/b", "--open", "c/d"}, {.open = "a/b"}},
      {{"x", "--ask", "How thick?", "--theme", "light", "--open", "mechanical_engineering/"},
       {.open = "mechanical_engineering/", .theme = "light", .ask = "How thick?"}},
      {{"--Theme", "dark", "--theme=dark"}, {}},
  };
  for (const OptionsCase& c : cases) {
    EXPECT_EQ(read_startup_options(c.args), c.options) << testing::PrintToString(c.args);
  }
}

// Runs the executable with the given arguments; its standard output and error
// together, and its exit code.
std::pair<std::string, int> run_executable(const std::string& args, const std::string& env = "") {
  // The executable path is single-quoted but args are not, so the shell splits them, and a caller
  // must quote a multi-word value itself; standard error is merged into the captured output.
  const std::string command = env + "'" + OV_EXECUTABLE + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"popen failed", -1};
  std::string output;
  char buffer[4096];
  // Reads until fread returns 0, at end of output or on error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // A process ended by a signal has no exit status, so it reports -1.
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::pair<std::string, int> run_executable_without_display(const std::string& args) {
  // Unsetting both DISPLAY and WAYLAND_DISPLAY keeps these runs from opening a window.
  return run_executable(args, "env -u DISPLAY -u WAYLAND_DISPLAY ");
}

TEST(Executable, AnswersOnTheConsole) {
  const struct {
    std::string args;
    std::string output;
  } cases[] = {
      {"--version", version},
      {"--help", usage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_executable_without_display(c.args), std::make_pair(c.output, 0)) << c.args;
  }
}

// The console requests win over the self-test.
TEST(Executable, ConsoleRequestsComeBeforeTheSelftest) {
  EXPECT_EQ(run_executable_without_display("--selftest --version"), std::make_pair(version, 0));
}

// Without a display the window cannot open: the reason on standard error and
// exit code 1, whatever the start-up options.
TEST(Executable, ReportsAWindowThatCannotOpen) {
  for (const std::string args : {"", "--theme dark --open mechanical_engineering/two_cable_equilibrium",
                                 "--ask 'What is the hoop stress?'"}) {
    const auto [output, code] = run_executable_without_display(args);
    EXPECT_EQ(output, "Orvane could not open its window: X11: The DISPLAY environment variable is missing\n") << args;
    EXPECT_EQ(code, 1) << args;
  }
}

}  // namespace
}  // namespace ov::desktop
