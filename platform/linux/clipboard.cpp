#include "platform/clipboard.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/wipe.h"

namespace platform {

namespace {

// A helper that has not taken the text by then is given up on.
constexpr int kHelperTimeoutMs = 3000;
// A copy or clearing under way is ended after this, whatever helpers it ran.
constexpr int kTaskLimitMs = kHelperTimeoutMs;

// The programs of one desktop clipboard: the one that takes text on its
// input, the one that reads it back, and the one that empties it (empty:
// the first one, given no text).
struct ClipboardHelper {
  const char* display;  // the environment variable its desktop sets
  std::vector<std::string> copy;
  std::vector<std::string> paste;
  std::vector<std::string> clear;
};

std::vector<std::string> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < command.size()) {
    size_t start = command.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    size_t end = command.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = command.size();
    words.emplace_back(command.substr(start, end - start));
    pos = end;
  }
  return words;
}

bool HasVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

const ClipboardHelper* DesktopHelper() {
  static const ClipboardHelper kHelpers[] = {
      {"WAYLAND_DISPLAY", {"wl-copy"}, {"wl-paste", "--no-newline"}, {"wl-copy", "--clear"}},
      {"DISPLAY", {"xclip", "-selection", "clipboard"}, {"xclip", "-selection", "clipboard", "-o"}, {}},
      {"DISPLAY", {"xsel", "--clipboard", "--input"}, {"xsel", "--clipboard", "--output"},
       {"xsel", "--clipboard", "--clear"}},
  };
  for (const ClipboardHelper& helper : kHelpers)
    if (HasVariable(helper.display) && IsProgramAvailable(helper.copy[0])) return &helper;
  return nullptr;
}

// Runs work in a child process, the leader of a process group of its own
// so that ending it ends the helpers it started too. The child keeps no
// descriptor of the server's: a connection or the listener held open by a
// hung helper would outlive the server's closing them. The child's id, or
// 0 when it could not be started.
pid_t StartChild(const std::function<bool()>& work) {
  pid_t child = ::fork();
  if (child < 0) return 0;
  if (child > 0) {
    ::setpgid(child, child);  // also here, so that no kill comes before it
    return child;
  }
  ::setpgid(0, 0);
  ::close_range(3, ~0U, 0);
  // The server's stop signals are not the child's business.
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::_exit(work() ? 0 : 1);
}

}  // namespace

bool SetClipboardText(std::string_view text, std::string_view command) {
  if (!command.empty()) return RunWithInput(SplitCommand(command), text, kHelperTimeoutMs);
  const ClipboardHelper* helper = DesktopHelper();
  return helper != nullptr && RunWithInput(helper->copy, text, kHelperTimeoutMs);
}

bool ClearClipboardText(std::string_view text, std::string_view command) {
  if (!command.empty()) return RunWithInput(SplitCommand(command), "", kHelperTimeoutMs);
  const ClipboardHelper* helper = DesktopHelper();
  if (helper == nullptr) return false;
  // One byte more than the text tells a longer one apart.
  std::string held;
  bool read = RunForOutput(helper->paste, text.size() + 1, kHelperTimeoutMs, held);
  bool same = read && held == text;
  // What was read may be a password too.
  WipeString(held);
  if (!same) return read;
  return RunWithInput(helper->clear.empty() ? helper->copy : helper->clear, "", kHelperTimeoutMs);
}

bool ClipboardTask::StartCopy(std::string_view text, std::string_view command, int64_t nowMs) {
  End();
  child_ = StartChild([&] { return SetClipboardText(text, command); });
  state_ = child_ != 0 ? State::Running : State::Failed;
  deadlineMs_ = nowMs + kTaskLimitMs;
  return child_ != 0;
}

bool ClipboardTask::StartClear(std::string_view text, std::string_view command, int64_t nowMs) {
  End();
  child_ = StartChild([&] { return ClearClipboardText(text, command); });
  state_ = child_ != 0 ? State::Running : State::Failed;
  deadlineMs_ = nowMs + kTaskLimitMs;
  return child_ != 0;
}

ClipboardTask::State ClipboardTask::Check(int64_t nowMs) {
  if (child_ != 0) {
    int status = 0;
    pid_t done = ::waitpid(static_cast<pid_t>(child_), &status, WNOHANG);
    if (done == child_ || (done < 0 && errno == ECHILD)) {
      bool ok = done == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      child_ = 0;
      state_ = ok ? State::Succeeded : State::Failed;
    } else if (nowMs >= deadlineMs_) {
      End();
    }
  }
  State told = state_;
  if (told != State::Running) state_ = State::Idle;
  return told;
}

void ClipboardTask::End() {
  if (child_ == 0) return;
  auto child = static_cast<pid_t>(child_);
  // The whole group: a helper hung on its input goes with the child.
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = 0;
  state_ = State::Failed;
}

}  // namespace platform
