// File names that both systems can hold. A memo or icon made on Linux may
// be copied to Windows and the other way round, so one rule serves both:
// no < > : " | ? * \ /, no name ending in "." or a blank (Windows drops
// them), and none of Windows' device names (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case, with or without an extension).
#pragma once

#include <string_view>

// name: a Shift-JIS file name without folder.
bool IsPortableFileName(std::string_view name);

// The refusal shown on the error page, naming what is not allowed.
extern const char kNotPortableName[];
