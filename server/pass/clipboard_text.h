// The text an item's copy puts on the clipboard: the stored Shift-JIS
// bytes as UTF-8, with each reference a browser sent for a character that
// Shift-JIS lacks ("&#252;") turned back into that character, so a paste
// gives what the user typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Empty optional when a byte sequence is no Shift-JIS character. The
// result is built in one buffer of its final capacity, and every
// intermediate copy is wiped: the text may be a password.
std::optional<std::string> ClipboardText(std::string_view stored);
