#include "platform/notify.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/charset.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

NotifyOptions g_options;

std::wstring Wide(std::string_view sjis) {
  std::wstring wide;
  if (!windows::WideFromCp932(sjis, wide)) windows::WideFromCp932(SjisToUtf8(sjis), wide);
  return wide;
}

// The box's answer; 0 when none could be shown (under Wine without a
// display, the call returns at once without one). In front of everything:
// the stop question must not wait behind the browser that asked it.
int Box(std::string_view text, UINT buttons) {
  if (g_options.mode == NotifyMode::Console) return 0;
  return MessageBoxW(nullptr, Wide(text).c_str(), Wide(g_options.title).c_str(),
                     buttons | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

// A handle the process can write to or read from: redirected to a file or
// pipe, or a console it is attached to.
bool Usable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points a standard stream, and the C run-time's stream on it, at the console.
void ToConsole(DWORD which, std::FILE* stream, const char* device, const char* mode) {
  if (Usable(which)) return;
  if (std::freopen(device, mode, stream) == nullptr) return;
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// A console shows wide text; a pipe or file takes UTF-8, as on Linux.
void WriteError(const std::string& program) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
    std::wstring wide = Wide(program);
    DWORD written = 0;
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::string utf8;
  for (char c : SjisToUtf8(program))
    if (c != '\r') utf8 += c;
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

namespace {

// Attaches to the starting program's console, or with own opens one of the
// program's own where that has none; false when no console was had.
bool ConnectConsole(bool own) {
  if (AttachConsole(ATTACH_PARENT_PROCESS)) return true;
  if (!own) return false;
  // The handles the starter redirected stay where they point.
  HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                       GetStdHandle(STD_ERROR_HANDLE)};
  bool usable[3] = {Usable(STD_INPUT_HANDLE), Usable(STD_OUTPUT_HANDLE), Usable(STD_ERROR_HANDLE)};
  if (!AllocConsole()) return false;
  const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i)
    if (usable[i]) SetStdHandle(which[i], handles[i]);
  return true;
}

// A console to write to and to take Ctrl+C from.
void UseConsole(bool own) {
  static bool done = false;
  if (done) return;
  done = true;
  if (!ConnectConsole(own)) return;
  ToConsole(STD_INPUT_HANDLE, stdin, "CONIN$", "r");
  ToConsole(STD_OUTPUT_HANDLE, stdout, "CONOUT$", "w");
  ToConsole(STD_ERROR_HANDLE, stderr, "CONOUT$", "w");
}

}  // namespace

void UseStartingConsole() {
  if (Usable(STD_INPUT_HANDLE) && Usable(STD_OUTPUT_HANDLE) && Usable(STD_ERROR_HANDLE)) return;
  UseConsole(false);
}

void ConfigureNotify(const NotifyOptions& options) {
  g_options = options;
  // Console mode: Ctrl+C must reach the server even when the starter has
  // no console (a scheduled task, a test): then it gets one of its own.
  if (options.mode == NotifyMode::Console) UseConsole(true);
  // Lines on standard error end in "\n" as on Linux, not "\r\n".
  _setmode(_fileno(stderr), _O_BINARY);
}

void ShowMessage(std::string_view text) {
  if (Box(text, MB_OK) != 0) return;
  WriteError(g_options.title + ": " + std::string(text) + "\n");
}

bool AskYesNo(std::string_view text) {
  // Anything but one of the two buttons (no box could be shown) is the
  // default answer.
  int answer = Box(text, MB_YESNO);
  if (answer == IDYES) return true;
  if (answer == IDNO) return false;
  std::string question = g_options.title + ": " + std::string(text);
  // A console, not just any character device: the C run-time calls NUL a
  // terminal too.
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    WriteError(question + " " + (g_options.defaultAnswer ? "yes" : "no") + "\n");
    return g_options.defaultAnswer;
  }
  for (;;) {
    WriteError(question + " [y/n] ");
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return g_options.defaultAnswer;
    if (line[0] == 'y' || line[0] == 'Y') return true;
    if (line[0] == 'n' || line[0] == 'N') return false;
  }
}

}  // namespace platform
