// Clearing secrets (passwords, keys, the store's plain text) before their
// memory goes back to the allocator, where a later reader could find them.
#pragma once

#include <cstddef>
#include <string>

// Zeroes size bytes in a way the compiler may not leave out.
void WipeBytes(void* data, size_t size);
// Zeroes the whole buffer of text (its spare capacity too) and empties it.
void WipeString(std::string& text);

// Wipes a string when the scope ends, however it ends.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& text) : text_(text) {}
  ~WipeOnExit() { WipeString(text_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::string& text_;
};
