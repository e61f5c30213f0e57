#include "platform/charset.h"

#include <iconv.h>

#include "platform/wipe.h"

namespace platform {

namespace {

// Converts text with iconv; a sequence that cannot be converted fails the
// whole, or with standIn is replaced by "?" byte by byte. Every byte taken
// gives at most three (a character of either side is at most three bytes
// of the other), so the result is made in one buffer of that size: no
// copy of the text, which may be a password, is left in freed memory.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view text, bool standIn) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 3, '\0');
  char* src = const_cast<char*>(text.data());
  size_t left = text.size();
  char* dst = out.data();
  size_t room = out.size();
  bool ok = true;
  while (left > 0) {
    if (iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1)) break;
    if (!standIn || room == 0) {
      ok = false;
      break;
    }
    *dst++ = '?';
    --room;
    ++src;
    --left;
  }
  iconv_close(cd);
  if (!ok) {
    // Not handed out: the text may be a password.
    WipeString(out);
    return std::nullopt;
  }
  out.resize(out.size() - room);
  return out;
}

}  // namespace

std::optional<std::string> ShiftJisToUtf8(std::string_view text) { return Convert("UTF-8", "CP932", text, false); }

std::optional<std::string> Utf8ToShiftJis(std::string_view text) { return Convert("CP932", "UTF-8", text, false); }

std::string SjisToUtf8(std::string_view text) {
  std::optional<std::string> out = Convert("UTF-8", "CP932", text, true);
  return out ? *out : std::string(text);
}

}  // namespace platform
