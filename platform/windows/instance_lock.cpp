#include "platform/instance_lock.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace platform {

// A named mutex in this session's namespace: the system drops it when the
// last handle closes, however the process ends.
bool InstanceLock::Acquire(const std::string& name) {
  std::wstring wide;
  if (!windows::WideFromCp932("Local\\" + name, wide)) return false;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  Release();
  handle_ = reinterpret_cast<intptr_t>(mutex);
  return true;
}

void InstanceLock::Release() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace platform
