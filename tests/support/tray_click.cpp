// Windows test helper: works the notification icon of the server whose
// tooltip (the hidden window's title) is given, as the shell would pass
// on the user's clicks.
//   tray_click TOOLTIP open   a double-click on the icon
//   tray_click TOOLTIP menu   a right-click: the menu opens
//   tray_click TOOLTIP stop   the menu's stop entry
// Exit status 1 when no such window exists.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/windows/tray_window.h"

namespace {

std::wstring Wide(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace platform::windows;
  if (argc != 3) return 2;
  HWND window = FindWindowW(kTrayWindowClass, Wide(argv[1]).c_str());
  if (window == nullptr) return 1;
  if (std::strcmp(argv[2], "open") == 0) return PostMessageW(window, kTrayCallback, 1, WM_LBUTTONDBLCLK) ? 0 : 1;
  if (std::strcmp(argv[2], "menu") == 0) return PostMessageW(window, kTrayCallback, 1, WM_RBUTTONUP) ? 0 : 1;
  if (std::strcmp(argv[2], "stop") == 0) return PostMessageW(window, WM_COMMAND, kTrayStop, 0) ? 0 : 1;
  return 2;
}
