/*
 * Finds a named field in a parameter text and cuts out its value, and converts form values between
 * raw bytes and their percent-encoded form; EncodeFormValue is PercentEncode with a fixed set of
 * kept bytes.
 */
#include "server/core/params.h"

#include "server/core/form_field.h"

std::string GetParam(std::string_view text, std::string_view name, size_t skip,
                     size_t capacity) {
  size_t match = FieldNameAt(text, name);
  // The skip bytes must still lie inside text, or substr would throw; with match 4 in a 6-byte
  // text and skip 3, the value is empty.
  if (match == std::string_view::npos || text.size() - match < skip) return std::string();
  std::string_view rest = text.substr(match + skip);
  std::string_view value = rest.substr(0, rest.find('&'));
  if (capacity == 0) return std::string();
  // With capacity 4, "12345" gives "123", the room a fixed buffer leaves beside its terminating
  // zero.
  return std::string(value.substr(0, capacity - 1));
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeFormValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // A "%" cut short at the end of the value counts its missing digits
      // as 0 and reads nothing beyond the value.
      int high = i + 1 < value.size() ? HexDigitValue(value[i + 1]) : 0;
      int low = i + 2 < value.size() ? HexDigitValue(value[i + 2]) : 0;
      // Masking keeps a bad digit's -1 inside a byte: "%G1" gives 16 × -1 + 1 = -15, which becomes
      // 0xF1.
      out += static_cast<char>(static_cast<unsigned char>((16 * high + low) & 0xFF));
      // Skips both digits even when fewer remain; the loop test then ends the walk.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::string PercentEncode(std::string_view value, bool (*keep)(char)) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (keep(c)) {
      out += c;
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
  return out;
}

std::string EncodeFormValue(std::string_view value) {
  return PercentEncode(value, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '*';
  });
}
