// The desktop clipboard, reached through a helper program that takes the
// text on its standard input.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Puts text (UTF-8) on the clipboard. command is the helper with its
// arguments separated by blanks ("PROG ARG..."); when it is empty, the
// first available of wl-copy (Wayland), xclip and xsel (X) is used. The
// text is never placed in an argument. False when no helper is available
// or the helper fails.
bool SetClipboardText(std::string_view text, std::string_view command);

// Empties the clipboard if it still holds text (UTF-8), as read back
// through the desktop's helper, so that what the user copied since stays.
// A command cannot be read back: it is run with empty input, whatever the
// clipboard holds. False when the clipboard could not be reached.
bool ClearClipboardText(std::string_view text, std::string_view command);

// A copy or a clearing run apart from the caller, so that a helper that
// hangs holds up nothing else: the caller looks at it between its other
// work, and a task past its time limit is ended with the helpers it ran.
// Where the system's clipboard is reached without a helper, the task is
// done when it starts.
class ClipboardTask {
 public:
  enum class State { Idle, Running, Succeeded, Failed };

  ClipboardTask() = default;
  ~ClipboardTask() { End(); }
  ClipboardTask(const ClipboardTask&) = delete;
  ClipboardTask& operator=(const ClipboardTask&) = delete;

  // Start what SetClipboardText and ClearClipboardText do; a task still
  // under way is ended first. False (and Failed) when it cannot start.
  bool StartCopy(std::string_view text, std::string_view command, int64_t nowMs);
  bool StartClear(std::string_view text, std::string_view command, int64_t nowMs);
  // Where the task stands at nowMs (monotonic). Succeeded and Failed are
  // told once; the task is Idle after that.
  State Check(int64_t nowMs);
  // Ends a task under way: it has failed.
  void End();

 private:
  State state_ = State::Idle;
  int64_t deadlineMs_ = 0;
  long child_ = 0;  // the process doing the work, where there is one
};

}  // namespace platform
