// Code page 932 (Shift-JIS) aware text searches: a match never starts on
// the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

namespace sjis {

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes of the character at text[i]: 2 for a lead byte followed by a
// trail byte, else 1 (a stray lead byte stands alone, so a line end after
// it is still seen).
inline size_t CharLength(std::string_view text, size_t i) {
  return i + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[i])) &&
                 IsTrailByte(static_cast<unsigned char>(text[i + 1]))
             ? 2
             : 1;
}

// Position of the first occurrence of needle at or after from that starts
// on a character boundary; npos when there is none. from must itself be a
// character boundary.
size_t Find(std::string_view text, std::string_view needle, size_t from = 0);

// Equal without regard to the case of single-byte letters; double-byte
// characters compare as units.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sjis
