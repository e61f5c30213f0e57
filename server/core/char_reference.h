// Numeric character references in stored texts. A browser sends a
// character that the page's code page lacks (an emoji, 𠮷, ♥, Hangul, the
// full-width tilde some input methods type) as "&#128512;"; the bytes are
// stored so, and pages pass such a reference through so the browser shows
// the character and posts it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the reference at the front of text that is written into
// pages as it stands, or 0 when text starts with none. Passed through:
// "&#" decimal digits ";" or "&#x" (or "&#X") hexadecimal digits ";" naming
// a Unicode scalar value from U+00A0 to U+10FFFF that is no surrogate.
// Lower values stay text: a browser never sends them as references from a
// Shift-JIS page (they are its own bytes, or C1 codes that HTML reads as
// other characters), so such a reference was typed as it reads.
size_t PassedReferenceLength(std::string_view text);
// The same, and when it is not 0, value is the code point the reference
// names.
size_t PassedReferenceLength(std::string_view text, uint32_t& value);
