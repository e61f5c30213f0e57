#include "server/memo/memo_name.h"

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
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool HasFolderPart(std::string_view name) {
  // ":" and "/" are never the second byte of a double-byte character.
  if (name.find_first_of(":/") != std::string_view::npos) return true;
  for (size_t i = 0; i < name.size(); i += sjis::CharLength(name, i))
    if (name[i] == '\\') return true;
  return false;
}

// The first bytes of text that hold whole characters only and at most
// limit bytes.
std::string_view CutToCharacters(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + sjis::CharLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

std::optional<std::string> DecodedField(std::string_view params, std::string_view field) {
  std::optional<std::string_view> encoded = FormField(params, field);
  if (!encoded || encoded->empty() || encoded->size() > kEncodedNameLimit) return std::nullopt;
  return DecodeFormValue(*encoded);
}

}  // namespace

bool IsMemoFileName(std::string_view name) {
  if (name.empty() || name.size() > kMemoNameLimit || name[0] == '.') return false;
  return EndsInExtension(name) && !HasControlByte(name) && !HasFolderPart(name);
}

bool IsMemoFile(const platform::DirEntry& entry) { return !entry.isDirectory && IsMemoFileName(entry.name); }

std::optional<std::string> MemoNameOfSubject(std::string_view subject) {
  std::string name(subject);
  if (!EndsInExtension(name)) name.append(kExtension);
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
  std::string_view extension = name.substr(name.size() - kExtension.size());
  std::string_view stem = name.substr(0, name.size() - kExtension.size());
  for (int n = 2; n <= kMaxCopies; ++n) {
    std::string suffix = " (" + std::to_string(n) + ")";
    size_t room = kMemoNameLimit - suffix.size() - extension.size();
    std::string candidate = std::string(CutToCharacters(stem, room)) + suffix + std::string(extension);
    if (!platform::Exists(candidate)) return candidate;
  }
  return std::nullopt;
}
