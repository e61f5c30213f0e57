// The program's and UTF-8 forms of names, on top of each system's
// conversions.
#include "platform/charset.h"

namespace platform {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string ProgramFormOf(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::optional<std::string> program = Utf8ToShiftJis(utf8);
  return program ? *program : std::string(utf8);
}

std::string Utf8FormOf(std::string_view program) {
  if (IsAscii(program)) return std::string(program);
  std::optional<std::string> utf8 = ShiftJisToUtf8(program);
  return utf8 ? *utf8 : std::string(program);
}

}  // namespace platform
