// Clearing secrets: the platform's wipe routines, and a guard that wipes
// a string when its scope ends.
#pragma once

#include <string>

#include "platform/wipe.h"

using platform::WipeBytes;
using platform::WipeString;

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
