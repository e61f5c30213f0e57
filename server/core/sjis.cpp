#include "server/core/sjis.h"

namespace sjis {

size_t Find(std::string_view text, std::string_view needle, size_t from) {
  // The byte search runs ahead; a hit counts only where a character starts,
  // which walking the characters up to it tells.
  size_t i = from;
  for (;;) {
    size_t hit = text.find(needle, i);
    if (hit == std::string_view::npos) return hit;
    while (i < hit) i += IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i == hit) return hit;
  }
}

namespace {

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  while (i < a.size()) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      i += 2;
      continue;
    }
    if (Lower(x) != Lower(y)) return false;
    ++i;
  }
  return true;
}

}  // namespace sjis
