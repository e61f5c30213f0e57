// Texts between the settings tool and the W functions of Windows.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
// A program text (code page 932), or UTF-8 when it is no such text.
std::wstring WideFromProgram(std::string_view program);
// A message that may be code page 932 or UTF-8 (paths are put into
// messages as UTF-8): UTF-8 when it is valid as such.
std::wstring WideFromMessage(std::string_view text);
// A field's text in the program's form; a character Shift-JIS lacks
// becomes "?".
std::string ProgramFromWide(std::wstring_view wide);
