/*
 * Reads and rewrites INI-style text. SplitLines cuts the text into lines that keep their byte
 * offsets, and SectionName and KeyOf classify each line. FindProfileValue and UpdateProfileText
 * walk those lines, tracking whether the last header matched the wanted section. The file-level
 * functions only wrap these text functions with ReadWholeFile and WriteFileAtomic, so every edit
 * rewrites the whole text. Edits are spliced in by offset, so untouched lines keep their bytes.
 */
#include "platform/profile.h"

#include <climits>
#include <vector>

#include "platform/file.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only ASCII A-Z, so names match case-insensitively byte by byte and every other byte must
// be equal.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

struct Line {
  std::string_view text;  // without its line end
  size_t begin = 0;       // offset of the line in the file text
  size_t end = 0;         // offset after its line end
};

// Empty text gives no lines, and a last line without a newline ends at text.size(). For "a\r\nb"
// the lines are {"a", 0, 3} and {"b", 3, 4}.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t stop = nl == std::string_view::npos ? text.size() : nl;
    std::string_view body = text.substr(pos, stop - pos);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back({body, pos, next});
    pos = next;
  }
  return lines;
}

// "[name]" gives name; anything else gives false.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  // Text after the first ']' is ignored, so "[a] x" names a, while "[a" is no header.
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  // Splits at the first '=', so a value may itself hold '='; a line with no '=' is no key line.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

bool FindProfileValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string& value) {
  bool inSection = false;
  for (const Line& line : SplitLines(text)) {
    std::string_view name;
    if (SectionName(line.text, name)) {
      // A later header with the same name starts matching again, so keys of a repeated section are
      // searched too.
      inSection = SameName(name, section);
      continue;
    }
    std::string_view k, v;
    if (!inSection || !KeyOf(line.text, k, v) || !SameName(k, key)) continue;
    // Strips one matching pair only: 'a' gives a, while 'a" stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    value.assign(v);
    return true;
  }
  return false;
}

int ProfileInt(std::string_view value) {
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  // Clamps rather than wraps, for 32-bit int: "-2147483649" stops at 2147483648 and negates to
  // INT_MIN. Digits end at the first non-digit, so "12ab" gives 12.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    if (n > limit) n = limit;
  }
  return static_cast<int>(negative ? -n : n);
}

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  std::string text, value;
  if (ReadWholeFile(path, text) && FindProfileValue(text, section, key, value)) return value;
  return std::string(fallback);
}

int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int fallback) {
  std::string text, value;
  if (ReadWholeFile(path, text) && FindProfileValue(text, section, key, value))
    return ProfileInt(value);
  return fallback;
}

std::string UpdateProfileText(std::string_view text, std::string_view section,
                              std::string_view key, std::string_view value) {
  // An empty text also takes "\r\n".
  std::string eol = text.find("\r\n") != std::string_view::npos || text.empty() ? "\r\n" : "\n";
  std::string entry = std::string(key) + "=" + std::string(value);
  std::vector<Line> lines = SplitLines(text);
  bool inSection = false;
  size_t sectionEnd = std::string_view::npos;  // where a new key line goes
  for (const Line& line : lines) {
    std::string_view name;
    if (SectionName(line.text, name)) {
      // Only the first matching section is edited: the next header ends the walk, and sectionEnd
      // keeps its last value.
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) sectionEnd = line.end;
      continue;
    }
    if (!inSection) continue;
    std::string_view k, v;
    if (KeyOf(line.text, k, v) && SameName(k, key)) {
      std::string out(text.substr(0, line.begin));
      out += entry;
      // Keeps the old line's end bytes, so "x=1\r\n" becomes "x=9\r\n".
      out.append(text.substr(line.begin + line.text.size()));
      return out;
    }
    // Moves the insertion point past each non-blank line, so a new key goes before the blank lines
    // that close the section: in "[A]\nx=1\n\n[B]\n", adding y=2 gives "[A]\nx=1\ny=2\n\n[B]\n".
    if (!Trim(line.text).empty()) sectionEnd = line.end;
  }
  std::string out(text);
  if (sectionEnd == std::string_view::npos) {
    if (!out.empty() && out.back() != '\n') out += eol;
    return out + "[" + std::string(section) + "]" + eol + entry + eol;
  }
  std::string before = out.substr(0, sectionEnd);
  // A section whose last line has no line end gets one before the new entry.
  if (!before.empty() && before.back() != '\n') before += eol;
  return before + entry + eol + out.substr(sectionEnd);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  return WriteProfileStrings(path, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const std::string& path, std::string_view section,
                         const std::vector<ProfileEntry>& entries) {
  std::string text;
  if (!ReadWholeFile(path, text) && Exists(path)) return false;
  // Entries apply in order, each to the text the previous one produced, so a repeated key ends
  // with its last value.
  for (const ProfileEntry& entry : entries)
    text = UpdateProfileText(text, section, entry.key, entry.value);
  return WriteFileAtomic(path, text);
}

}  // namespace platform
