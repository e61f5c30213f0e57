// Copies a C++ source with every narrow string and character literal
// outside ASCII written as code page 932 escapes ("一" becomes
// "\x88\xea"), so clang, which has no -fexec-charset=CP932, compiles the
// bytes GCC compiles with it. The conversion is glibc's iconv, the one
// GCC uses for that option. Comments and u8/u/U/L literals stay as they
// are. A character the code page lacks, and a raw string or a character
// literal outside ASCII (neither can hold escapes that give the same
// value), stop the build with a message: such code needs a look first.
// Usage: sjis_literals INPUT OUTPUT
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string input_name;

[[noreturn]] void Fail(size_t offset, const std::string& what) {
  std::cerr << input_name << ": byte " << offset << ": " << what << "\n";
  std::exit(1);
}

bool ToCp932(const std::string& utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buffer(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char* dst = buffer.data();
  size_t room = buffer.size();
  bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
  iconv_close(cd);
  out.assign(buffer.data(), buffer.size() - room);
  return ok;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The encoding prefix written right before the quote at text[quote].
std::string_view PrefixBefore(std::string_view text, size_t quote) {
  size_t start = quote;
  while (start > 0 && IsIdentifierChar(text[start - 1])) --start;
  return text.substr(start, quote - start);
}

// Copies the literal that starts with the quote at text[i] and returns the
// offset after it; narrow says whether its bytes are converted.
size_t CopyLiteral(std::string_view text, size_t i, bool narrow, std::string& out) {
  char quote = text[i];
  out += quote;
  size_t j = i + 1;
  bool escapedEnd = false;  // the last thing written is a hexadecimal escape
  while (j < text.size() && text[j] != quote) {
    if (text[j] == '\n') Fail(j, "line end inside a literal");
    if (text[j] == '\\') {
      out.append(text.substr(j, 2));
      escapedEnd = false;
      j += 2;
      continue;
    }
    if (static_cast<unsigned char>(text[j]) < 0x80 || !narrow) {
      // A hexadecimal digit right after an escape would join it.
      if (escapedEnd && std::isxdigit(static_cast<unsigned char>(text[j]))) out += "\" \"";
      out += text[j++];
      escapedEnd = false;
      continue;
    }
    if (quote == '\'') Fail(j, "character literal outside ASCII");
    size_t end = j;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    std::string bytes;
    if (!ToCp932(std::string(text.substr(j, end - j)), bytes)) Fail(j, "no code page 932 form");
    for (unsigned char c : bytes) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    }
    escapedEnd = true;
    j = end;
  }
  if (j >= text.size()) Fail(i, "literal without its end");
  out += quote;
  return j + 1;
}

std::string Convert(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("//")) {
      size_t end = std::min(text.find('\n', i), text.size());
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (rest.starts_with("/*")) {
      size_t end = text.find("*/", i + 2);
      end = end == std::string_view::npos ? text.size() : end + 2;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    char c = text[i];
    if (c != '"' && c != '\'') {
      out += c;
      ++i;
      continue;
    }
    std::string_view prefix = PrefixBefore(text, i);
    if (c == '\'' && !prefix.empty() && prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L") {
      out += c;  // a digit separator (1'000)
      ++i;
      continue;
    }
    if (prefix.ends_with("R")) {
      // Raw strings are copied; outside ASCII they would need splitting.
      size_t open = text.find('(', i);
      std::string closing = ")" + std::string(text.substr(i + 1, open - i - 1)) + "\"";
      size_t end = text.find(closing, open);
      if (open == std::string_view::npos || end == std::string_view::npos) Fail(i, "raw string without its end");
      end += closing.size();
      for (size_t k = i; k < end; ++k)
        if (static_cast<unsigned char>(text[k]) >= 0x80 && prefix == "R") Fail(k, "raw string outside ASCII");
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    bool narrow = prefix.empty() || (prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L");
    i = CopyLiteral(text, i, narrow, out);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sjis_literals INPUT OUTPUT\n";
    return 2;
  }
  input_name = argv[1];
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string converted = Convert(text.str());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << converted;
  if (!out.flush()) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
