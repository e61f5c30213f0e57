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
  // Bytes that are no UTF-8 come back from the conversion as they are.
  return platform::ProgramFormOf(PercentDecoded(path));
}

std::string RequestedFile(std::string_view path) {
  std::string decoded = DecodeRequestPath(path);
  if (decoded == path || platform::Exists(decoded)) return decoded;
  std::string literal(path);
  return platform::IsRegularFile(literal) ? literal : decoded;
}
