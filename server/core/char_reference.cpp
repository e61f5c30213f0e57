#include "server/core/char_reference.h"

namespace {

constexpr unsigned long kFirstPassed = 0xA0;
constexpr unsigned long kLastScalar = 0x10FFFF;
// Beyond every scalar value: digits past it are still read, the value no
// longer grows.
constexpr unsigned long kTooLarge = kLastScalar + 1;

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

bool IsPassedValue(unsigned long value) {
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  return value >= kFirstPassed && value <= kLastScalar && !surrogate;
}

}  // namespace

size_t PassedReferenceLength(std::string_view text) {
  uint32_t value = 0;
  return PassedReferenceLength(text, value);
}

size_t PassedReferenceLength(std::string_view text, uint32_t& passedValue) {
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  size_t i = 2;
  int base = 10;
  if (text[i] == 'x' || text[i] == 'X') {
    base = 16;
    ++i;
  }
  size_t firstDigit = i;
  unsigned long value = 0;
  for (int digit; i < text.size() && (digit = DigitValue(text[i], base)) >= 0; ++i) {
    value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
    if (value > kTooLarge) value = kTooLarge;
  }
  if (i == firstDigit || i >= text.size() || text[i] != ';') return 0;
  if (!IsPassedValue(value)) return 0;
  passedValue = static_cast<uint32_t>(value);
  return i + 1;
}
