// Conversions between the program's code page 932 (Shift-JIS) and UTF-8,
// which this platform uses for file names and terminal text.
#pragma once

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

}  // namespace platform
