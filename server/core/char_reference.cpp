#include "server/core/char_reference.h"

#include "platform/charset.h"

// The rule is the one the names on disk follow, so that a name and a text
// show the same references as characters.
size_t PassedReferenceLength(std::string_view text) {
  unsigned long value = 0;
  return platform::CharacterReferenceLength(text, value);
}
