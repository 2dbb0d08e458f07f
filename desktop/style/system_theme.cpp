/*
 * Reads whether the desktop prefers a dark theme. `system_prefers_dark` checks `GTK_THEME` first
 * through `dark_from_gtk_theme`. Only when that says nothing, and a session variable is set, does
 * it run gsettings through `ask_color_scheme` and read the answer with `dark_from_color_scheme`.
 * Any other case gives light.
 */
#include "desktop/style/system_theme.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace ov::desktop {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The standard output of gsettings asked for the colour scheme, or none when
// it cannot run or takes longer than the limit.
std::optional<std::string> ask_color_scheme() {
  int pipe_ends[2];
  // Both ends are close-on-exec, so the child keeps only the write end that `dup2` copies onto its
  // standard output.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "gsettings";
  char verb[] = "get";
  char schema[] = "org.gnome.desktop.interface";
  char key[] = "color-scheme";
  char* argv[] = {program, verb, schema, key, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must close here, or `read` would never see end of file and every call
  // would wait the full 300 ms.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    return std::nullopt;
  }

  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  bool finished = false;
  while (!finished) {
    // The time left is measured again on each pass, so several reads together still stay within
    // the one deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{.fd = pipe_ends[0], .events = POLLIN};
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    // A return of 0 is end of file and counts as finished. A read error leaves `finished` false,
    // so the child is killed and no answer is given.
    if (n <= 0) {
      finished = n == 0;
      break;
    }
    // Past 4096 bytes the output is still read but dropped, so the child never blocks on a full
    // pipe.
    if (out.size() < 4096) out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  // The child is waited for in every case, after a kill too, so none is left unreaped.
  waitpid(child, &status, 0);
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::optional<bool> dark_from_gtk_theme(std::string_view gtk_theme) {
  if (contains(gtk_theme, ":dark") || contains(gtk_theme, "-dark") || contains(gtk_theme, "-Dark")) return true;
  if (contains(gtk_theme, ":light")) return false;
  return std::nullopt;
}

std::optional<bool> dark_from_color_scheme(std::string_view answer) {
  const std::string_view value = trimmed(answer);
  // Trimming drops gsettings' trailing newline, so "'prefer-dark'\n" is read as dark; the quotes
  // belong to the value.
  if (value == "'prefer-dark'") return true;
  if (value == "'prefer-light'" || value == "'default'") return false;
  return std::nullopt;
}

bool system_prefers_dark() {
  if (const char* gtk_theme = std::getenv("GTK_THEME")) {
    if (std::optional<bool> dark = dark_from_gtk_theme(gtk_theme)) return *dark;
  }
  const bool in_session = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || std::getenv("XDG_CURRENT_DESKTOP") != nullptr;
  if (in_session) {
    if (std::optional<std::string> answer = ask_color_scheme()) {
      if (std::optional<bool> dark = dark_from_color_scheme(*answer)) return *dark;
    }
  }
  return false;
}

}  // namespace ov::desktop
