// Windows only: what identifies the notification icon's hidden window and
// its messages, shared with the test helper that works its menu.
#pragma once

#include <windows.h>

namespace platform::windows {

// The window's class; its title is the icon's tooltip.
constexpr wchar_t kTrayWindowClass[] = L"QuintabelleTray";
// The icon's mouse events arrive as this message, the event in lParam.
constexpr UINT kTrayCallback = WM_APP + 1;
// The menu's entries, as WM_COMMAND identifiers.
constexpr UINT kTrayOpen = 1;
constexpr UINT kTrayStop = 2;

}  // namespace platform::windows
