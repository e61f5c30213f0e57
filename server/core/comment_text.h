// Multi-line texts posted from a text area and kept in the line-based
// stores (month diaries, the ToDo store, the password store): form
// decoding, forced line breaks, and marks a typed line must not forge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Tells whether a store would read the line (without its line end) as one
// of its own marks.
using MarkLineTest = bool (*)(std::string_view line);

// The line that ends a text in every store.
inline constexpr std::string_view kEndMark = "<--EOM-->";
bool IsEndMarkLine(std::string_view line);

// Inserts CR LF where a line would grow past 1001 bytes (its line end not
// counted): before the byte that would be the 1002nd, or before a
// double-byte character whose second byte would be, so no character is
// ever cut in two; a character reference ("&#128512;") counts as one
// character. A line of exactly 1001 bytes gets no break, so a text
// read back and saved again is kept unchanged.
std::string BreakLongLines(std::string_view text);

// Appends a blank to every line that isMark takes for a mark, so a typed
// line can neither end nor open a section when the store is read. Lines
// end at LF; a CR before it stays after the blank. A guarded line is no
// mark, so guarding twice changes nothing.
std::string GuardMarkLines(std::string_view text, MarkLineTest isMark);

// A posted text as a store keeps it: form-decoded ("%XX", "+"), long
// lines broken, then marks guarded (a break can make a mark line, the
// guard comes after it).
std::string DecodeStoredText(std::string_view encoded, MarkLineTest isMark);

// The posted comment: the field "comment" (FieldNameAt), its value from
// behind "comment=" up to the next "&" (empty when no "&" follows),
// decoded as above. Empty optional when params holds no field "comment".
std::optional<std::string> DecodeCommentText(std::string_view params,
                                             MarkLineTest isMark = IsEndMarkLine);
