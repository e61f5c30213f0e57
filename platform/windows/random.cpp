#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

namespace platform {

bool SecureRandomBytes(void* buffer, size_t size) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  // The count is a ULONG: large requests go in parts.
  while (size > 0) {
    ULONG part = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    out += part;
    size -= part;
  }
  return true;
}

}  // namespace platform
