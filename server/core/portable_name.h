// File names that both systems can hold. A memo or icon made on Linux may
// be copied to Windows and the other way round, so one rule serves both:
// no < > : " | ? * \ /, no name ending in "." or a blank (Windows drops
// them), and none of Windows' device names (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case, with or without an extension).
#pragma once

#include <cstddef>
#include <string_view>

// name: a Shift-JIS file name without folder.
bool IsPortableFileName(std::string_view name);

// The longest name on disk, in bytes of its UTF-8 form: what Linux file
// systems hold (Windows holds 255 UTF-16 units, never fewer characters).
inline constexpr size_t kDiskNameLimit = 255;

// True when the name (without folder, in the program's form) is written
// to disk in at most kDiskNameLimit bytes. A full-width character takes
// two bytes in the program but three on disk, so a name the program holds
// may still be too long for the disk.
bool FitsOnDisk(std::string_view name);

// The refusal shown on the error page, naming what is not allowed.
extern const char kNotPortableName[];
