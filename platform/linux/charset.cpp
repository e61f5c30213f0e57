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
// A conversion opened once per thread and direction and reset before each
// use: opening one costs more than converting a name, and folder listings
// convert every name.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Reset() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

iconv_t Opened(bool toUtf8) {
  thread_local Converter toUtf8Converter("UTF-8", "CP932");
  thread_local Converter toSjisConverter("CP932", "UTF-8");
  Converter& converter = toUtf8 ? toUtf8Converter : toSjisConverter;
  return converter.IsOpen() ? converter.Reset() : reinterpret_cast<iconv_t>(-1);
}

std::optional<std::string> Convert(bool toUtf8, std::string_view text, bool standIn) {
  iconv_t cd = Opened(toUtf8);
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
  if (!ok) {
    // Not handed out: the text may be a password.
    WipeString(out);
    return std::nullopt;
  }
  out.resize(out.size() - room);
  return out;
}

}  // namespace

std::optional<std::string> ShiftJisToUtf8(std::string_view text) { return Convert(true, text, false); }

std::optional<std::string> Utf8ToShiftJis(std::string_view text) { return Convert(false, text, false); }

std::string SjisToUtf8(std::string_view text) {
  std::optional<std::string> out = Convert(true, text, true);
  return out ? *out : std::string(text);
}

}  // namespace platform
