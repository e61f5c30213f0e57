#include "server/core/icon_address.h"

#include "platform/charset.h"
#include "server/core/params.h"

namespace {

bool IsPathByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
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
  out += PercentEncode(readAsUtf8 ? platform::Utf8FormOf(name) : std::string(name), IsPathByte);
  return out;
}
