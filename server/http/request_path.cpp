#include "server/http/request_path.h"

#include <algorithm>

#include "platform/charset.h"
#include "platform/file.h"
#include "server/core/params.h"

namespace {

std::string PercentDecoded(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    int high = path[i] == '%' && i + 2 < path.size() ? HexDigitValue(path[i + 1]) : -1;
    int low = high >= 0 ? HexDigitValue(path[i + 2]) : -1;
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
  // An ASCII path is in the program's form already: a reference in it is
  // one of a stored name that a link was made from.
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return bytes;
  // Bytes that are no UTF-8 come back from the conversion as they are.
  return platform::ProgramFormOf(bytes);
}

std::string RequestedFile(std::string_view path) {
  std::string decoded = DecodeRequestPath(path);
  if (decoded == path || platform::Exists(decoded)) return decoded;
  std::string literal(path);
  return platform::IsRegularFile(literal) ? literal : decoded;
}
