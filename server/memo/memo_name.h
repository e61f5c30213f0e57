// Memo names: the file names of memos in the portal folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kMemoNameLimit = 255;

// A posted name with only its "%" escapes decoded: a "+" stays "+", so a
// blank typed into the name is kept as "+" in the file name.
std::string DecodeMemoName(std::string_view encoded);

// True for a name that names a file in the portal folder itself: no drive
// or folder part (":", "\" or "/", looked for character by character so a
// second byte of a double-byte character never counts), no NUL.
bool IsPlainMemoName(std::string_view name);

// True for a name that a memo file may have, so the delete command removes
// no other file: a plain name (above) holding ".txt", not hidden (a
// leading "."). Whether it is a file and not a folder is for the caller.
bool IsDeletableMemoName(std::string_view name);

// The memo name posted under the parameter name with its skip count: read,
// decoded and checked. Empty when missing, too long or refused.
std::optional<std::string> ReadMemoName(std::string_view params, std::string_view name, size_t skip);
