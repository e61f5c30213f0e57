#include "server/memo/memo_name.h"

#include "server/core/bounded_param.h"
#include "server/core/params.h"
#include "server/core/sjis.h"

std::string DecodeMemoName(std::string_view encoded) {
  std::string out;
  size_t start = 0;
  // Each run between plus signs is decoded on its own; the signs stay.
  for (;;) {
    size_t plus = encoded.find('+', start);
    std::string_view run = encoded.substr(start, plus == std::string_view::npos ? plus : plus - start);
    out += DecodeFormValue(run);
    if (plus == std::string_view::npos) break;
    out += '+';
    start = plus + 1;
  }
  return out;
}

bool IsPlainMemoName(std::string_view name) {
  // ":", "/" and NUL are never the second byte of a double-byte character.
  if (name.find_first_of(std::string_view(":/\0", 3)) != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\\') return false;
    if (sjis::IsLeadByte(c)) ++i;
  }
  return true;
}

bool IsDeletableMemoName(std::string_view name) {
  return IsPlainMemoName(name) && name.find(".txt") != std::string_view::npos && name[0] != '.';
}

std::optional<std::string> ReadMemoName(std::string_view params, std::string_view name, size_t skip) {
  std::string encoded;
  if (!ReadBoundedParam(params, name, skip, kMemoNameLimit, encoded) || encoded.empty())
    return std::nullopt;
  std::string decoded = DecodeMemoName(encoded);
  if (!IsPlainMemoName(decoded)) return std::nullopt;
  return decoded;
}
