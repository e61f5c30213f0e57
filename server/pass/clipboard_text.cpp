#include "server/pass/clipboard_text.h"

#include "platform/charset.h"
#include "server/core/char_reference.h"
#include "server/core/wipe.h"

namespace {

void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts the Shift-JIS run and appends it; false when it is no text.
bool AppendRun(std::string& out, std::string_view run) {
  if (run.empty()) return true;
  std::optional<std::string> utf8 = platform::ShiftJisToUtf8(run);
  if (!utf8) return false;
  out += *utf8;
  WipeString(*utf8);
  return true;
}

}  // namespace

std::optional<std::string> ClipboardText(std::string_view stored) {
  // A byte of Shift-JIS gives at most three of UTF-8, a reference no more
  // than it takes.
  std::string out;
  out.reserve(3 * stored.size());
  size_t runStart = 0;
  // "&" is never the second byte of a double-byte character, so a
  // reference is found byte by byte.
  for (size_t i = 0; i < stored.size();) {
    uint32_t value = 0;
    size_t length = stored[i] == '&' ? PassedReferenceLength(stored.substr(i), value) : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    if (!AppendRun(out, stored.substr(runStart, i - runStart))) {
      WipeString(out);
      return std::nullopt;
    }
    AppendUtf8(out, value);
    i += length;
    runStart = i;
  }
  if (!AppendRun(out, stored.substr(runStart))) {
    WipeString(out);
    return std::nullopt;
  }
  return out;
}
