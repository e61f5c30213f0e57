// Single-instance lock: an advisory lock on a file named after the
// instance, in the user's runtime folder. The kernel drops it when the
// process ends, however it ends.
#pragma once

#include <string>

#include "platform/file.h"

namespace platform {

class InstanceLock {
 public:
  // False when another process holds the lock of that name.
  bool Acquire(const std::string& name);
  void Release() { file_.Close(); }
  // Where the lock file of a name lives.
  static std::string PathFor(const std::string& name);

 private:
  File file_;
};

}  // namespace platform
