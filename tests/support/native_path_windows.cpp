/*
 * Windows forms of two temp_dir.h helpers: NativePath widens a Shift-JIS (code page 932) path to
 * UTF-16, and SetModifiedTime opens the file through it to set its last-write time.
 */
#include <windows.h>

#include "support/temp_dir.h"

namespace qbtest {

std::filesystem::path NativePath(const std::string& path) {
  // The first call only sizes the result; n is 0 for an empty or unconvertible path, which gives
  // an empty path.
  int n = MultiByteToWideChar(932, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(932, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  return std::filesystem::path(wide);
}

bool SetModifiedTime(const std::string& path, int64_t seconds) {
  HANDLE file = CreateFileW(NativePath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // 100 ns steps since 1601.
  int64_t ticks = seconds * 10000000 + 116444736000000000LL;
  // FILETIME takes the ticks as low and high 32-bit halves.
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  bool ok = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return ok;
}

}  // namespace qbtest
