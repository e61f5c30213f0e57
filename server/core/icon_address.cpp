#include "server/core/icon_address.h"

#include "platform/charset.h"
#include "server/core/params.h"

namespace {

bool IsPathByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendPathEncoded(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    if (IsPathByte(c)) {
      out += c;
      continue;
    }
    unsigned char b = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
}

}  // namespace

std::string StoredIconName(std::string_view stored) { return DecodeFormValue(stored); }

bool IsStoredIcon(std::string_view stored, std::string_view name) {
  return !stored.empty() && (stored == name || StoredIconName(stored) == name);
}

std::string IconAddress(std::string_view iconFolder, std::string_view name) {
  std::string out(iconFolder);
  // A request path that is UTF-8 is read as UTF-8: Shift-JIS bytes that
  // look like it ("ﾃｱ" is the UTF-8 "ñ") go as the name's UTF-8 form.
  bool readAsUtf8 = platform::ProgramFormOf(name) != name;
  AppendPathEncoded(out, readAsUtf8 ? platform::Utf8FormOf(name) : std::string(name));
  return out;
}
