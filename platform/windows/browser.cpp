#include "platform/browser.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

bool OpenInBrowser(const std::string& url) {
  // The address is ASCII: no code page to convert.
  std::wstring wide(url.begin(), url.end());
  HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
