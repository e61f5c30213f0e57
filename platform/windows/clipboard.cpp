#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/wipe.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

// Another program may hold the clipboard for a moment.
bool OpenClipboardSoon() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(20);
  }
  return false;
}

// The text as UTF-16; false when it is no UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                             n) == n;
}

// True when the clipboard, already open, holds exactly text as UTF-16.
bool ClipboardHolds(const std::wstring& text) {
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return false;
  const auto* held = static_cast<const wchar_t*>(GlobalLock(data));
  if (held == nullptr) return false;
  size_t room = GlobalSize(data) / sizeof(wchar_t);
  bool same = room > text.size() && std::wmemcmp(held, text.data(), text.size()) == 0 && held[text.size()] == L'\0';
  GlobalUnlock(data);
  return same;
}

}  // namespace

// The system's clipboard takes the text as UTF-16 directly: no helper
// program, so command is not used here.
bool SetClipboardText(std::string_view text, std::string_view command) {
  (void)command;
  std::wstring wide;
  if (!WideFromUtf8(text, wide)) return false;
  size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  bool ok = false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    if (void* target = GlobalLock(memory)) {
      std::memcpy(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      if (OpenClipboardSoon()) {
        ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
      }
    }
    // The clipboard owns the memory once it took it; else it is wiped
    // and freed here.
    if (!ok) {
      if (void* target = GlobalLock(memory)) {
        WipeBytes(target, bytes);
        GlobalUnlock(memory);
      }
      GlobalFree(memory);
    }
  }
  // The text may be a password.
  windows::WipeWide(wide);
  return ok;
}

// Only the copy made here is taken away: text the user copied since
// stays. A command has no place on this system, as in SetClipboardText.
bool ClearClipboardText(std::string_view text, std::string_view command) {
  (void)command;
  std::wstring wide;
  if (!WideFromUtf8(text, wide)) return false;
  bool ok = OpenClipboardSoon();
  if (ok) {
    if (ClipboardHolds(wide)) ok = EmptyClipboard() != 0;
    CloseClipboard();
  }
  windows::WipeWide(wide);
  return ok;
}

// The system's clipboard takes no helper that could hang (opening it is
// given up after a moment): the task is done when it starts.
bool ClipboardTask::StartCopy(std::string_view text, std::string_view command, int64_t nowMs) {
  (void)nowMs;
  state_ = SetClipboardText(text, command) ? State::Succeeded : State::Failed;
  return true;
}

bool ClipboardTask::StartClear(std::string_view text, std::string_view command, int64_t nowMs) {
  (void)nowMs;
  state_ = ClearClipboardText(text, command) ? State::Succeeded : State::Failed;
  return true;
}

ClipboardTask::State ClipboardTask::Check(int64_t nowMs) {
  (void)nowMs;
  State told = state_;
  state_ = State::Idle;
  return told;
}

void ClipboardTask::End() {}

}  // namespace platform
