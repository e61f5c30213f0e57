// Code page 932 (Shift-JIS) aware text searches: a match never starts on
// the second byte of a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

namespace sjis {

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Position of the first occurrence of needle at or after from that starts
// on a character boundary; npos when there is none. from must itself be a
// character boundary.
size_t Find(std::string_view text, std::string_view needle, size_t from = 0);

// Equal without regard to the case of single-byte letters; double-byte
// characters compare as units.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sjis
