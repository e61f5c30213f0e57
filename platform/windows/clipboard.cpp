#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>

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

}  // namespace

// The system's clipboard takes the text as UTF-16 directly: no helper
// program, so command is not used here.
bool SetClipboardText(std::string_view text, std::string_view command) {
  (void)command;
  std::wstring wide;
  if (!windows::WideFromCp932(text, wide)) return false;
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

}  // namespace platform
