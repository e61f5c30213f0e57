/*
 * Converts text between the wide strings of the Win32 calls and two narrow encodings, UTF-8 and
 * code page 932. Where the encoding of the input is not fixed, it tries one encoding and falls
 * back to the other.
 */
#include "config/windows/text.h"

#include <windows.h>

namespace {

bool ToWide(UINT codePage, std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  // The first call only measures. MB_ERR_INVALID_CHARS makes a byte that is invalid in codePage
  // fail the whole conversion instead of becoming a replacement character, and that failure is
  // what lets the callers fall back.
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n);
  return true;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring out;
  ToWide(CP_UTF8, utf8, out);
  return out;
}

std::wstring WideFromProgram(std::string_view program) {
  std::wstring out;
  if (!ToWide(932, program, out)) ToWide(CP_UTF8, program, out);
  return out;
}

std::wstring WideFromMessage(std::string_view text) {
  std::wstring out;
  if (!ToWide(CP_UTF8, text, out)) ToWide(932, text, out);
  return out;
}

std::string ProgramFromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // WC_NO_BEST_FIT_CHARS keeps characters without a mapping from being turned into lookalikes; a
  // failed measure gives an empty string.
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}
