/*
 * The Linux side of the code page conversions, built on iconv. Each call opens a converter for the
 * pair, feeds the text through a fixed buffer and closes the converter again. The strict pair
 * gives an empty optional on any byte sequence that will not convert. The display form puts "?" in
 * place of each such byte and goes on.
 */
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

// Converts text with iconv; a sequence that cannot be converted fails the
// whole, or with standIn is replaced by "?" byte by byte.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view text, bool standIn) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string in(text);
  char* src = in.data();
  size_t left = in.size();
  char buffer[1024];
  bool ok = true;
  while (ok && left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    // E2BIG only means the buffer is full: what was converted is already appended, so the loop
    // goes round again with an empty buffer.
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (!standIn) {
      ok = false;
      break;
    }
    out += '?';
    // Skipping one byte lets the conversion pick up again at the next possible character.
    ++src;
    --left;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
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
