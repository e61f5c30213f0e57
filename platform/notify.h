// Message boxes. On a desktop a dialog shows the text; without one the
// text goes to standard error, and questions are asked on the terminal or
// answered by the configured default.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class NotifyMode { Auto, Dialog, Console };

struct NotifyOptions {
  NotifyMode mode = NotifyMode::Auto;
  bool defaultAnswer = true;  // a question nobody can be asked
  std::string title;          // the executable's name
};

// Console mode on Windows also connects the program, which has no console
// window of its own, to the console it was started from (see below).
void ConfigureNotify(const NotifyOptions& options);
// Windows: standard output and error that were not redirected go to the
// console of the program that started this one, where there is one (its
// Ctrl+C then reaches this program too). Nothing to do on Linux.
void UseStartingConsole();
// Shows a Shift-JIS text with an OK button and waits for it.
void ShowMessage(std::string_view text);
// Asks a Shift-JIS question with Yes and No; true for Yes.
bool AskYesNo(std::string_view text);

}  // namespace platform
