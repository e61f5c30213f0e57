// Clearing secrets (passwords, keys, the store's plain text) before their
// memory goes back to the allocator, where a later reader could find them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace platform {

// Called through a volatile pointer, the store cannot be proved dead and
// optimised away.
inline void* (*const volatile kWipeMemset)(void*, int, size_t) = std::memset;

// Zeroes size bytes in a way the compiler may not leave out.
inline void WipeBytes(void* data, size_t size) {
  if (data != nullptr && size > 0) kWipeMemset(data, 0, size);
}

// Zeroes the whole buffer of text (its spare capacity too) and empties it.
inline void WipeString(std::string& text) {
  // Growing within the capacity moves nothing, so every byte the buffer
  // ever held is reached.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace platform
