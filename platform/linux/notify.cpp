/*
 * Shows messages and yes/no questions in a zenity dialog when allowed, falling back to standard
 * error and the terminal. Every path reads the options stored by ConfigureNotify; before it runs,
 * the NotifyOptions defaults apply, with an empty title. Texts arrive in Shift-JIS and are turned
 * into UTF-8 for either output.
 */
#include "platform/notify.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/charset.h"

extern char** environ;

namespace platform {

namespace {

NotifyOptions g_options;

bool HasDesktop() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

bool HasZenity() { return ::access("/usr/bin/zenity", X_OK) == 0; }

bool UseDialog() {
  if (g_options.mode == NotifyMode::Console) return false;
  if (!HasZenity()) return false;
  // Auto mode uses a dialog only when DISPLAY or WAYLAND_DISPLAY is set and non-empty; Dialog mode
  // tries zenity even without them.
  return g_options.mode == NotifyMode::Dialog || HasDesktop();
}

// Runs zenity and returns its exit status (0: OK or Yes), -1 when it could not run.
int RunZenity(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/usr/bin/zenity", nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A zenity ended by a signal counts as not run, so the caller falls back to the terminal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ForTerminal(std::string_view text) {
  std::string out;
  for (char c : SjisToUtf8(text))
    if (c != '\r') out += c;
  return out;
}

std::vector<std::string> DialogArgs(const char* kind, std::string_view text) {
  return {"zenity", kind, "--no-markup", "--icon-name=dialog-warning",
          "--title=" + g_options.title, "--text=" + SjisToUtf8(text)};
}

}  // namespace

void ConfigureNotify(const NotifyOptions& options) { g_options = options; }

void UseStartingConsole() {}

void ShowMessage(std::string_view text) {
  if (UseDialog() && RunZenity(DialogArgs("--warning", text)) >= 0) return;
  std::string line = g_options.title + ": " + ForTerminal(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

bool AskYesNo(std::string_view text) {
  if (UseDialog()) {
    int status = RunZenity(DialogArgs("--question", text));
    // Any other exit status, such as 1 for No or a closed window, answers no.
    if (status >= 0) return status == 0;
  }
  std::string question = g_options.title + ": " + ForTerminal(text);
  // With no terminal to answer on, the default is printed and taken.
  if (!::isatty(STDIN_FILENO)) {
    std::string line = question + " " + (g_options.defaultAnswer ? "yes" : "no") + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return g_options.defaultAnswer;
  }
  for (;;) {
    std::fputs((question + " [y/n] ").c_str(), stderr);
    std::fflush(stderr);
    char answer[64];
    // End of input takes the default; any other first letter asks again.
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) return g_options.defaultAnswer;
    if (answer[0] == 'y' || answer[0] == 'Y') return true;
    if (answer[0] == 'n' || answer[0] == 'N') return false;
  }
}

}  // namespace platform
