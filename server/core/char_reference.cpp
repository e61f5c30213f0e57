#include "server/core/char_reference.h"

#include "platform/charset.h"

// The rule is the one the names on disk follow, so that a name and a text
// show the same references as characters.
size_t PassedReferenceLength(std::string_view text) {
  uint32_t value = 0;
  return PassedReferenceLength(text, value);
}

size_t PassedReferenceLength(std::string_view text, uint32_t& passedValue) {
  unsigned long value = 0;
  size_t length = platform::CharacterReferenceLength(text, value);
  if (length != 0) passedValue = static_cast<uint32_t>(value);
  return length;
}
