// Random bytes from the operating system's secure source, for secrets such
// as session tokens (never the run-time library's seeded generator).
#pragma once

#include <cstddef>

namespace platform {

// Fills size bytes; false when the source cannot give them.
bool SecureRandomBytes(void* buffer, size_t size);

}  // namespace platform
