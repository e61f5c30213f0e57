#include <windows.h>

#include "support/temp_dir.h"

namespace qbtest {

std::filesystem::path NativePath(const std::string& path) {
  int n = MultiByteToWideChar(932, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(932, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  return std::filesystem::path(wide);
}

}  // namespace qbtest
