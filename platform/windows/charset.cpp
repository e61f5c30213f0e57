#include "platform/charset.h"

#include <windows.h>

#include "platform/wipe.h"
#include "platform/windows/wide.h"

namespace platform {

namespace windows {

namespace {

constexpr UINT kShiftJis = 932;

bool ToWide(UINT codePage, std::string_view text, std::wstring& out, bool strict) {
  out.clear();
  if (text.empty()) return true;
  DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n) == n;
}

// UTF-16 to a code page; with strict, a character that the code page
// lacks fails instead of turning into "?" or a look-alike.
bool FromWide(UINT codePage, std::wstring_view text, std::string& out, bool strict) {
  out.clear();
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  // UTF-8 takes no default character; code page 932 reports its use.
  DWORD flags = codePage == CP_UTF8 ? (strict ? WC_ERR_INVALID_CHARS : 0) : WC_NO_BEST_FIT_CHARS;
  BOOL* defaultUsed = codePage == CP_UTF8 ? nullptr : &usedDefault;
  int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, defaultUsed);
  if (n <= 0 || (strict && usedDefault)) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                             nullptr, nullptr) == n;
}

}  // namespace

bool WideFromCp932(std::string_view text, std::wstring& out) { return ToWide(kShiftJis, text, out, true); }

bool Cp932FromWide(std::wstring_view text, std::string& out) { return FromWide(kShiftJis, text, out, true); }

// A character Shift-JIS lacks stands in a program path as its reference
// ("&#128512;"): the name on disk holds the character itself.
std::wstring WidePath(const std::string& path) {
  std::wstring wide;
  std::string utf8 = Utf8FormOf(path);
  bool converted = utf8 != path ? ToWide(CP_UTF8, utf8, wide, true) : WideFromCp932(path, wide);
  if (!converted) return std::wstring();
  // A name that an older build wrote with its references stands on disk
  // as it is.
  std::wstring literal;
  if (path.find("&#") != std::string::npos && GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
      WideFromCp932(path, literal) && GetFileAttributesW(literal.c_str()) != INVALID_FILE_ATTRIBUTES)
    wide = literal;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

std::string ProgramPath(std::wstring_view path) {
  std::wstring slashed(path);
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  std::string out;
  // A name with "&#" takes the way below, which escapes an "&" of the
  // name that would read as a reference.
  if (Cp932FromWide(slashed, out) && out.find("&#") == std::string::npos) return out;
  // Characters Shift-JIS lacks become their references.
  std::string utf8;
  if (!FromWide(CP_UTF8, slashed, utf8, true)) return std::string();
  return ProgramFormOf(utf8);
}

void WipeWide(std::wstring& text) {
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

// Converts through UTF-16; the wide copy is wiped, as the text may be a
// password.
std::optional<std::string> Convert(UINT from, UINT to, std::string_view text, bool strict) {
  std::wstring wide;
  std::string out;
  bool ok = ToWide(from, text, wide, strict) && FromWide(to, wide, out, strict);
  WipeWide(wide);
  if (!ok) {
    WipeString(out);
    return std::nullopt;
  }
  return out;
}

}  // namespace windows

using windows::Convert;

std::optional<std::string> ShiftJisToUtf8(std::string_view text) { return Convert(932, CP_UTF8, text, true); }

std::optional<std::string> Utf8ToShiftJis(std::string_view text) { return Convert(CP_UTF8, 932, text, true); }

std::string SjisToUtf8(std::string_view text) {
  std::optional<std::string> whole = Convert(932, CP_UTF8, text, true);
  if (whole) return *whole;
  // Character by character, a byte that is no character as "?".
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    size_t length = lead && i + 1 < text.size() ? 2 : 1;
    std::optional<std::string> piece = Convert(932, CP_UTF8, text.substr(i, length), true);
    if (!piece && length == 2) {
      length = 1;
      piece = Convert(932, CP_UTF8, text.substr(i, 1), true);
    }
    out += piece ? *piece : std::string("?");
    i += length;
  }
  return out;
}

}  // namespace platform
