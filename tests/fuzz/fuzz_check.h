// What the fuzz targets share: a property check that stops the run with
// the input's bytes shown, so a failure reads without a debugger.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes as hexadecimal pairs, for a message.
inline std::string Hex(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

[[noreturn]] inline void Failed(const char* file, int line, const char* what, std::string_view input) {
  std::fprintf(stderr, "%s:%d: property failed: %s\ninput: %s\n", file, line, what, Hex(input).c_str());
  std::abort();
}

}  // namespace fuzz

// Checks a property of what the code under test gave for input.
#define FUZZ_CHECK(condition, input) \
  do {                               \
    if (!(condition)) fuzz::Failed(__FILE__, __LINE__, #condition, input); \
  } while (0)
