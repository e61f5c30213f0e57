// The folded form of a text, in which the spellings a Japanese user counts
// as the same character are the same bytes: ASCII letters in small
// letters, full-width letters and digits as ASCII, half-width katakana
// (with a following voiced or semi-voiced mark joined to it) as full-width
// katakana, and a character reference as the character it names. Search
// compares folded texts. The commonest hiragana take one byte in it
// instead of two, so the folded forms kept between searches are smaller
// than the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// Appends the folded form of text to out. The folded text is a run of
// units whose first byte gives their length (FoldedUnitLength), so a
// search in it can tell where characters start. With origins, one entry
// per folded byte is appended too: the offset in text of the character it
// came from; the caller adds text.size() at the end when it needs the end
// of the last one.
void FoldText(std::string_view text, std::string& out, std::vector<uint32_t>* origins = nullptr);

// Bytes of the folded unit that starts with byte first.
size_t FoldedUnitLength(unsigned char first);

// The first occurrence of needle at or after from in the folded text that
// starts on a unit; npos when none. from must start a unit. needle, being
// folded itself, is whole units, so a match that starts on a unit also
// ends on one.
size_t FindFolded(std::string_view folded, std::string_view needle, size_t from = 0);

// The length of the character at text[i] as stored text is walked for
// display: a passed character reference is one character, a double-byte
// character is two bytes only with a valid trail byte.
size_t StoredCharLength(std::string_view text, size_t i);

}  // namespace search
