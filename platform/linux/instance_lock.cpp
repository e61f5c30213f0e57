/*
 * Keeps one running instance per name and user with an exclusive non-blocking flock on a lock
 * file, whose descriptor is kept in handle_ until Release or the next successful Acquire.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file.h"

namespace platform {

std::string InstanceLock::PathFor(const std::string& name) {
  std::string safe;
  // Slashes become underscores so the name stays a single file in the folder.
  for (char c : name) safe += c == '/' ? '_' : c;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0' && IsDirectory(runtime))
    return std::string(runtime) + "/" + safe + ".lock";
  return "/tmp/" + safe + "-" + std::to_string(::getuid()) + ".lock";
}

bool InstanceLock::Acquire(const std::string& name) {
  // A link standing at the name (in /tmp, anyone's to make) is not followed.
  File file(::open(PathFor(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.IsOpen()) return false;
  if (::flock(file.Fd(), LOCK_EX | LOCK_NB) != 0) return false;
  // A failed attempt returns before this, so a lock already held survives it.
  Release();
  handle_ = file.Release();
  return true;
}

void InstanceLock::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
