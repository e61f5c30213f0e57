#include "server/core/wipe.h"

#include <cstring>

namespace {

// Called through a volatile pointer, the store cannot be proved dead and
// optimised away.
void* (*const volatile kMemset)(void*, int, size_t) = std::memset;

}  // namespace

void WipeBytes(void* data, size_t size) {
  if (data != nullptr && size > 0) kMemset(data, 0, size);
}

void WipeString(std::string& text) {
  // Growing within the capacity moves nothing, so every byte the buffer
  // ever held is reached.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}
