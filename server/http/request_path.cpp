#include "server/http/request_path.h"

#include "platform/charset.h"
#include "platform/file.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                                                             : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    unsigned char second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second > 0x8F))
      return false;
    i += length;
  }
  return true;
}

std::string PercentDecoded(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    int high = path[i] == '%' && i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
    int low = high >= 0 ? HexValue(path[i + 2]) : -1;
    int value = high * 16 + low;
    if (low < 0 || value == 0) {
      bytes += path[i];
      continue;
    }
    bytes += static_cast<char>(value);
    i += 2;
  }
  return bytes;
}

}  // namespace

std::string DecodeRequestPath(std::string_view path) {
  std::string bytes = PercentDecoded(path);
  return IsUtf8(bytes) ? platform::ProgramFormOf(bytes) : bytes;
}

std::string RequestedFile(std::string_view path) {
  std::string decoded = DecodeRequestPath(path);
  if (decoded == path || platform::Exists(decoded)) return decoded;
  std::string literal(path);
  return platform::IsRegularFile(literal) ? literal : decoded;
}
