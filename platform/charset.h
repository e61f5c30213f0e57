// Conversions between the program's code page 932 (Shift-JIS) and UTF-8,
// which this platform uses for file names and terminal text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole text converted, or empty optional when a byte sequence is no
// character of the source or has none in the target.
std::optional<std::string> ShiftJisToUtf8(std::string_view text);
std::optional<std::string> Utf8ToShiftJis(std::string_view text);

// For display: a byte that is no character shows as "?".
std::string SjisToUtf8(std::string_view text);

// The length of the character reference at the front of text, with the
// value it names; 0 when text starts with none. A reference is "&#"
// decimal digits ";" or "&#x" (or "&#X") hexadecimal digits ";" naming
// U+00A0 to U+10FFFF, no surrogate: what a browser sends for a character
// that code page 932 lacks. Names hold such references, and pages pass
// the same ones through, so that both show the character.
size_t CharacterReferenceLength(std::string_view text, unsigned long& value);

// A name or path that comes from outside in UTF-8 (the command line, the
// environment, a file on disk): its code page 932 form, as the program and
// this layer's functions take it, with a character that code page lacks
// (an emoji, ♥) or has only as a look-alike ("〜" read back as "～")
// written as the reference a browser sends for it ("&#128512;"), and an
// "&" of the name itself that would read as such a reference written
// "&#38;" ("a&#128512;.txt" on disk is "a&#38;#128512;.txt"), so two names
// on disk never share one program form; the text itself when it is no
// UTF-8.
std::string ProgramFormOf(std::string_view utf8);
// The reverse, for a program path that leaves as UTF-8 (a name on disk, a
// desktop entry, the toolkit, the terminal): a reference to a character
// from U+00A0 up becomes the character, "&#38;" before a "#" an "&"; the
// text itself when it is ASCII without references or has no such form.
std::string Utf8FormOf(std::string_view program);

}  // namespace platform
