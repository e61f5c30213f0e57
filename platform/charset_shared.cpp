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

// A scalar value that a reference may name: U+00A0 to U+10FFFF, no
// surrogate.
bool IsReferencedValue(unsigned long value) {
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  return value >= 0xA0 && value <= 0x10FFFF && !surrogate;
}

void AppendUtf8(std::string& out, unsigned long value) {
  if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (value & 0x3F));
}

// Bytes of the UTF-8 character at the front of text by its lead byte, 0
// when it starts with none; the caller checks the rest.
size_t Utf8Length(std::string_view text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  return length <= text.size() ? length : 0;
}

// An "&" that a name holds as itself, where it would read as a
// reference, is written "&#38;" (and so read back only before a "#").
// Without it, a file named "a&#128512;.txt" (as an older build named
// files) would have the program form of its neighbour "a😀.txt".
constexpr std::string_view kAmpersand = "&#38;";

// The length of what Utf8FormOf reads as one character at the front of
// text, with that character's value; 0 when text starts with none.
size_t ProgramReferenceLength(std::string_view text, unsigned long& value) {
  if (text.starts_with(kAmpersand) && text.substr(kAmpersand.size()).starts_with('#')) {
    value = '&';
    return kAmpersand.size();
  }
  return CharacterReferenceLength(text, value);
}

// The name with each "&" that would read as a reference escaped.
std::string EscapeAmpersands(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned long value = 0;
    if (name[i] == '&' && ProgramReferenceLength(name.substr(i), value) != 0)
      out += kAmpersand;
    else
      out += name[i];
  }
  return out;
}

// The code page 932 form of text when it reads back as the same text. A
// conversion may map a character onto a look-alike ("〜" U+301C onto the
// bytes that read as "～" U+FF5E, "¢" onto "￠"): a browser would show,
// and send back, the look-alike, which names another file.
std::optional<std::string> RoundTripShiftJis(std::string_view utf8) {
  std::optional<std::string> sjis = Utf8ToShiftJis(utf8);
  if (!sjis) return std::nullopt;
  std::optional<std::string> back = ShiftJisToUtf8(*sjis);
  if (!back || *back != utf8) return std::nullopt;
  return sjis;
}

// The code page 932 form of a UTF-8 name, a character it lacks or that
// comes back as another written as its reference; empty optional when
// the name is no UTF-8.
std::optional<std::string> ProgramNameOf(std::string_view utf8) {
  std::optional<std::string> whole = RoundTripShiftJis(utf8);
  if (whole) return whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = Utf8Length(utf8.substr(i));
    if (length == 0) return std::nullopt;
    std::string_view character = utf8.substr(i, length);
    std::optional<std::string> converted = RoundTripShiftJis(character);
    if (converted) {
      out += *converted;
    } else {
      unsigned long value = static_cast<unsigned char>(character[0]) & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
      // Invalid UTF-8 (an overlong form, a surrogate) is no character.
      std::string again;
      AppendUtf8(again, value);
      if (!IsReferencedValue(value) || again != character) return std::nullopt;
      out += "&#" + std::to_string(value) + ";";
    }
    i += length;
  }
  return out;
}

}  // namespace

size_t CharacterReferenceLength(std::string_view text, unsigned long& value) {
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  size_t i = 2;
  unsigned long base = 10;
  if (text[i] == 'x' || text[i] == 'X') {
    base = 16;
    ++i;
  }
  size_t first = i;
  value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned long digit = c >= '0' && c <= '9' ? static_cast<unsigned long>(c - '0')
                          : base == 16 && c >= 'a' && c <= 'f' ? static_cast<unsigned long>(c - 'a' + 10)
                          : base == 16 && c >= 'A' && c <= 'F' ? static_cast<unsigned long>(c - 'A' + 10)
                                                                : base;
    if (digit >= base) break;
    value = value * base + digit;
    if (value > 0x10FFFF) return 0;
  }
  if (i == first || i >= text.size() || text[i] != ';') return 0;
  return IsReferencedValue(value) ? i + 1 : 0;
}

std::string ProgramFormOf(std::string_view utf8) {
  bool ampersands = utf8.find("&#") != std::string_view::npos;
  if (IsAscii(utf8)) return ampersands ? EscapeAmpersands(utf8) : std::string(utf8);
  // "&" is never part of a longer UTF-8 character.
  std::optional<std::string> program = ProgramNameOf(ampersands ? EscapeAmpersands(utf8) : std::string(utf8));
  return program ? *program : std::string(utf8);
}

std::string Utf8FormOf(std::string_view program) {
  bool references = program.find("&#") != std::string_view::npos;
  if (IsAscii(program) && !references) return std::string(program);
  if (!references) {
    std::optional<std::string> utf8 = ShiftJisToUtf8(program);
    return utf8 ? *utf8 : std::string(program);
  }
  // Each reference becomes the character it names.
  std::string out;
  size_t runStart = 0;
  auto flushRun = [&](size_t end) {
    std::optional<std::string> run = ShiftJisToUtf8(program.substr(runStart, end - runStart));
    if (run) out += *run;
    return run.has_value();
  };
  for (size_t i = 0; i < program.size();) {
    unsigned long value = 0;
    size_t length = program[i] == '&' ? ProgramReferenceLength(program.substr(i), value) : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    if (!flushRun(i)) return std::string(program);
    if (value == '&')
      out += '&';
    else
      AppendUtf8(out, value);
    i += length;
    runStart = i;
  }
  if (!flushRun(program.size())) return std::string(program);
  return out;
}

}  // namespace platform
