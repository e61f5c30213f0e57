#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

bool SecureRandomBytes(void* buffer, size_t size) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  // Large requests may come back in parts, and a signal may cut one short.
  while (size > 0) {
    ssize_t n = ::getrandom(out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
