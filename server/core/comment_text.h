// Multi-line texts posted from a text area: form decoding with forced
// line breaks, so no stored line grows past the readers' line limit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Decodes form-encoded bytes ("%XX", "+") and inserts CR LF after every
// 1001 bytes that hold no line feed. Bytes are counted, so a break may
// fall inside a double-byte character.
std::string DecodeWithLineBreaks(std::string_view encoded);

// The posted comment: the first "comment" anywhere in params, its value
// from behind "comment=" up to the next "&" (empty when no "&" follows),
// decoded as above. Empty optional when params holds no "comment" at all.
std::optional<std::string> DecodeCommentText(std::string_view params);
