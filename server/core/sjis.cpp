#include "server/core/sjis.h"

namespace sjis {

size_t Find(std::string_view text, std::string_view needle, size_t from) {
  // A byte that is no trail byte always starts a character: a needle
  // beginning with one (a line end, "<", a blank) is found by the byte
  // search alone.
  if (needle.empty() || !IsTrailByte(static_cast<unsigned char>(needle[0]))) return text.find(needle, from);
  // Otherwise a hit counts only where a character starts. Just after a
  // byte that is no lead byte a character always starts, so the walk to
  // the hit begins at the last such byte before it, not at from.
  size_t i = from;
  for (;;) {
    size_t hit = text.find(needle, i);
    if (hit == std::string_view::npos) return hit;
    size_t start = hit;
    while (start > i && IsLeadByte(static_cast<unsigned char>(text[start - 1]))) --start;
    i = start;
    while (i < hit) i += CharLength(text, i);
    if (i == hit) return hit;
  }
}

namespace {

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The byte at i for comparing: a single-byte character's letter in small
// case, any byte of a double-byte character as it is. next is where the
// text's next character starts; it moves on at each character's first byte.
unsigned char FoldedByte(std::string_view text, size_t i, size_t& next) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (i != next) return c;
  size_t length = CharLength(text, i);
  next += length;
  return length == 1 ? Lower(c) : c;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t nextA = 0;
  size_t nextB = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldedByte(a, i, nextA);
    unsigned char y = FoldedByte(b, i, nextB);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace sjis
