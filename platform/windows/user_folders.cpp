#include "platform/user_folders.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace platform {

namespace {

std::string Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return std::string();
  return windows::ProgramPath(std::wstring_view(buffer, n));
}

}  // namespace

// A copy unpacked from the zip lies in the user's own folder; its settings
// stay beside it.
bool ProgramFolderIsShared(const std::string&) { return false; }

std::string UserConfigFolder() { return Environment(L"APPDATA"); }

std::string HomeFolder() { return Environment(L"USERPROFILE"); }

}  // namespace platform
