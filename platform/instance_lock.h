// Single-instance lock, dropped by the system when the process ends,
// however it ends. Linux: an advisory lock on a file named after the
// instance, in the user's runtime folder. Windows: the named mutex
// "Local\" + name.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() { Release(); }

  // False when another process holds the lock of that name.
  bool Acquire(const std::string& name);
  void Release();
  // Linux: where the lock file of a name lives.
  static std::string PathFor(const std::string& name);

 private:
  intptr_t handle_ = -1;  // the lock file's descriptor, or the mutex's handle
};

}  // namespace platform
