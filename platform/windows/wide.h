// Windows only: the program's code page 932 texts and paths as the wide
// (UTF-16) strings that the W functions take, and back. Only W functions
// are called: the ANSI code page differs between machines (and under Wine
// follows the Unix locale).
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

// Code page 932 to UTF-16; false when a byte sequence is no character.
bool WideFromCp932(std::string_view text, std::wstring& out);
// UTF-16 to code page 932; false when a character has no Shift-JIS form.
bool Cp932FromWide(std::wstring_view text, std::string& out);

// A program path for the W functions: "/" becomes "\" (in UTF-16, where a
// "\" is never part of a double-byte character), a reference to a
// character Shift-JIS lacks ("&#128512;") the character. Empty when it
// does not convert.
std::wstring WidePath(const std::string& path);
// A path or name from the system in the program's form, with "/" as the
// folder separator, as on every platform, and a character Shift-JIS
// lacks as its reference; empty when it is no Unicode.
std::string ProgramPath(std::wstring_view path);

// Zeroes a wide buffer that held a secret, then empties it.
void WipeWide(std::wstring& text);

}  // namespace platform::windows
