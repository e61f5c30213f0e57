/*
 * Gives eight-digit identifiers: MakeHash sums each signed byte times the fourth power of its
 * index, wrapping at 32 bits, then keeps the remainder; NextHash counts upward.
 */
#include "server/core/make_hash.h"

#include <cstdint>

namespace {
constexpr uint32_t kHashValues = 100000000;
}  // namespace

std::string MakeHash(std::string_view text) {
  // Wrapping 32-bit arithmetic, done unsigned so the overflow is defined.
  uint32_t sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Index 0 gives power 0, so the first byte never counts: "AB" sums 66 × 1 and gives
    // "00000066".
    uint32_t power = static_cast<uint32_t>(i);
    power = power * power * power * power;
    int32_t byte = static_cast<signed char>(text[i]);
    sum += static_cast<uint32_t>(byte) * power;
  }
  int32_t remainder = static_cast<int32_t>(sum) % 100000000;
  std::string digits = std::to_string(static_cast<uint32_t>(remainder));
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

std::string NextHash(std::string_view hash) {
  uint32_t value = 0;
  for (char c : hash) {
    if (c < '0' || c > '9') {
      value = 0;
      break;
    }
    // Reducing each step keeps value below 100000000, so "99999999" gives "00000000".
    value = (value * 10 + static_cast<uint32_t>(c - '0')) % kHashValues;
  }
  std::string digits = std::to_string((value + 1) % kHashValues);
  digits.insert(0, 8 - digits.size(), '0');
  return digits;
}
