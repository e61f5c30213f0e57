/*
 * Decides which names are memo names, and builds them from typed subjects or posted form fields.
 * Every path ends in IsMemoFileName. A name passes there when it ends in ".txt" in any letter
 * case, fits kMemoNameLimit and FitsOnDisk, starts with no ".", and holds no control byte and no
 * ":", "/" or "\". Subjects get ".txt" appended first, and form fields are capped in encoded
 * length before decoding. FreeMemoName probes the folder with numbered suffixes and shortens the
 * stem on character boundaries so that the suffix still fits.
 */
#include "server/memo/memo_name.h"

#include <vector>

#include "platform/file.h"
#include "server/core/form_field.h"
#include "server/core/params.h"
#include "server/core/portable_name.h"
#include "server/core/sjis.h"

namespace {

constexpr std::string_view kExtension = ".txt";
// An encoded name holds at most three bytes for each byte of the name.
constexpr size_t kEncodedNameLimit = 3 * kMemoNameLimit;
constexpr int kMaxCopies = 9999;

bool EndsInExtension(std::string_view name) {
  return name.size() >= kExtension.size() &&
         sjis::EqualsNoCase(name.substr(name.size() - kExtension.size()), kExtension);
}

bool HasControlByte(std::string_view name) {
  // The cast matters: Shift-JIS bytes from 0x80 up would be negative as plain char and pass the "<
  // 0x20" test.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool HasFolderPart(std::string_view name) {
  // ":" and "/" are never the second byte of a double-byte character.
  if (name.find_first_of(":/") != std::string_view::npos) return true;
  // A backslash byte can be the second byte of a double-byte character, so the scan steps by whole
  // characters and tests only their first bytes.
  for (size_t i = 0; i < name.size(); i += sjis::CharLength(name, i))
    if (name[i] == '\\') return true;
  return false;
}

std::string WithExtension(std::string_view subject) {
  std::string name(subject);
  if (!EndsInExtension(name)) name.append(kExtension);
  return name;
}

bool IsLongName(std::string_view name) { return name.size() > kMemoNameLimit || !FitsOnDisk(name); }

// stem + tail with the stem cut to the most whole characters that keep the
// name within the limits, or empty optional when not even one fits.
std::optional<std::string> CutToFit(std::string_view stem, std::string_view tail) {
  // ends holds the offset after each character; "ab" followed by one double-byte character gives
  // 1, 2, 4. Trying them from the last keeps the longest stem that fits.
  std::vector<size_t> ends;
  for (size_t end = 0; end < stem.size();) {
    end += sjis::CharLength(stem, end);
    ends.push_back(end);
  }
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    std::string candidate = std::string(stem.substr(0, *end)) + std::string(tail);
    if (!IsLongName(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> DecodedField(std::string_view params, std::string_view field) {
  std::optional<std::string_view> encoded = FormField(params, field);
  // Oversized input is refused before decoding: at most 765 encoded bytes. An empty field counts
  // as missing.
  if (!encoded || encoded->empty() || encoded->size() > kEncodedNameLimit) return std::nullopt;
  return DecodeFormValue(*encoded);
}

}  // namespace

bool IsMemoFileName(std::string_view name) {
  if (name.empty() || IsLongName(name) || name[0] == '.') return false;
  return EndsInExtension(name) && !HasControlByte(name) && !HasFolderPart(name);
}

bool IsMemoFile(const platform::DirEntry& entry) { return !entry.isDirectory && IsMemoFileName(entry.name); }

bool IsMemoNameTooLong(std::string_view subject) { return IsLongName(WithExtension(subject)); }

std::optional<std::string> MemoNameOfSubject(std::string_view subject) {
  std::string name = WithExtension(subject);
  // A new name must also be one that Windows can hold.
  if (!IsMemoFileName(name) || !IsPortableFileName(name)) return std::nullopt;
  return name;
}

std::optional<std::string> ReadMemoName(std::string_view params, std::string_view field) {
  std::optional<std::string> name = DecodedField(params, field);
  if (!name || !IsMemoFileName(*name)) return std::nullopt;
  return name;
}

std::optional<std::string> ReadMemoSubject(std::string_view params, std::string_view field) {
  std::optional<std::string> subject = DecodedField(params, field);
  if (!subject) return std::nullopt;
  return MemoNameOfSubject(*subject);
}

std::optional<std::string> FreeMemoName(std::string_view name) {
  if (!EndsInExtension(name)) return std::nullopt;
  if (!platform::Exists(std::string(name))) return std::string(name);
  // The extension keeps the letter case it was given, so "Note.TXT" gives "Note (2).TXT".
  std::string_view extension = name.substr(name.size() - kExtension.size());
  std::string_view stem = name.substr(0, name.size() - kExtension.size());
  // Numbers 2 to 9999 are tried in turn. The stem is cut again for each number, so "(10)" may cost
  // one more character than "(9)".
  for (int n = 2; n <= kMaxCopies; ++n) {
    std::string tail = " (" + std::to_string(n) + ")" + std::string(extension);
    std::optional<std::string> candidate = CutToFit(stem, tail);
    // A number whose candidate cannot fit is passed over, and the loop goes on with the next one.
    if (candidate && !platform::Exists(*candidate)) return candidate;
  }
  return std::nullopt;
}
