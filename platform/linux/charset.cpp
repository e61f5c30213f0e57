#include "platform/charset.h"

#include <iconv.h>

#include "platform/wipe.h"

namespace platform {

namespace {

// A conversion descriptor, opened at its first use and kept: opening one
// costs more than converting a name. One per thread, as a descriptor
// holds the state of the conversion under way.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Ready for a new text: no state is left from the last one.
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToShiftJis() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

// Converts text with iconv; a sequence that cannot be converted fails the
// whole, or with standIn is replaced by "?" byte by byte. Every byte taken
// gives at most three (a character of either side is at most three bytes
// of the other), so the result is made in one buffer of that size: no
// copy of the text, which may be a password, is left in freed memory.
std::optional<std::string> Convert(Converter& converter, std::string_view text, bool standIn) {
  if (!converter.IsOpen()) return std::nullopt;
  iconv_t cd = converter.Fresh();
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

std::optional<std::string> ShiftJisToUtf8(std::string_view text) { return Convert(ToUtf8(), text, false); }

std::optional<std::string> Utf8ToShiftJis(std::string_view text) { return Convert(ToShiftJis(), text, false); }

std::string SjisToUtf8(std::string_view text) {
  std::optional<std::string> out = Convert(ToUtf8(), text, true);
  return out ? *out : std::string(text);
}

}  // namespace platform
