// Code page 932 (Shift-JIS) texts, walked one character at a time. The one
// rule of what a character is lies here (CharLength); every routine that
// steps through such a text (escapers, link finding, line breaking, tag
// and name matching) steps by it, so that a stray byte can never make a
// "<", a quote or a line end vanish into a character it is no part of.
#pragma once

#include <cstddef>
#include <string_view>

namespace sjis {

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes of the character at text[i]: 2 for a lead byte followed by a
// valid trail byte, else 1. A lead byte without its trail (at the end, or
// before a byte such as "<", "\"", "&" or a line end) stands alone, and
// the byte after it is a character of its own.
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

// Order without regard to the case of single-byte letters; double-byte
// characters compare as they are. Negative, 0 or positive as a is before,
// equal to or after b.
int CompareNoCase(std::string_view a, std::string_view b);

// Equal without regard to the case of single-byte letters; double-byte
// characters compare as units.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sjis
