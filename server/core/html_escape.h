// Names that the user chose (memo and icon file names) written into page
// markup: as text, in attribute values and in links.
#pragma once

#include <string>
#include <string_view>

// "&", "<", ">" and "\"" become entities; every other byte stays. None of
// the four can be the second byte of a double-byte character, so the
// bytes are replaced one by one.
std::string EscapeHtml(std::string_view text);
