// Settings (profile) files: "[section]" headers and "key=value" lines.
// Section and key names match without regard to case; a value is the text
// after "=" with surrounding blanks (and one pair of enclosing quotes)
// removed; the first occurrence wins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback);
// A present value gives its leading decimal digits (after an optional
// sign), 0 when there are none; a missing key or file gives fallback.
int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int fallback);

// Pure forms of the above on the file's text, for callers that read once.
bool FindProfileValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string& value);
int ProfileInt(std::string_view value);

// Sets one key, leaving every other line as it was: replaces the key's
// line, or adds it at the end of its section, or adds the section at the
// end. Keeps the file's line ends. Returns the new text.
std::string UpdateProfileText(std::string_view text, std::string_view section,
                              std::string_view key, std::string_view value);

struct ProfileEntry {
  std::string key;
  std::string value;
};

// Set keys in the file, creating it when missing; all keys of one call
// land in one atomic write. A file that exists but cannot be read is left
// alone (false): rewriting it from nothing would drop its other lines.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
bool WriteProfileStrings(const std::string& path, std::string_view section,
                         const std::vector<ProfileEntry>& entries);

}  // namespace platform
