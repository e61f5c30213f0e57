// Form parameters and posted texts: values found are pieces of the text
// that end before the next "&" and fit the caller's buffer; a field is
// found only where its name starts a field; encoding then decoding gives
// any bytes back; a stored text's lines stay within 1001 bytes without
// a character cut in two, can never read as the end mark, and come back
// the same when saved again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "server/core/comment_text.h"
#include "server/core/form_field.h"
#include "server/core/params.h"
#include "server/core/sjis.h"

namespace {

bool IsPieceOf(std::string_view piece, std::string_view text) {
  return piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size();
}

void CheckLookups(std::string_view text, std::string_view name, size_t capacity, std::string_view input) {
  std::string value = GetParam(text, name, name.size() + 1, capacity);
  FUZZ_CHECK(capacity == 0 ? value.empty() : value.size() < capacity, input);
  FUZZ_CHECK(value.find('&') == std::string::npos, input);
  FUZZ_CHECK(text.find(value) != std::string_view::npos, input);

  std::optional<std::string_view> field = FormField(text, name);
  std::optional<std::string_view> last = LastFormField(text, name);
  FUZZ_CHECK(field.has_value() == last.has_value(), input);
  if (field) {
    FUZZ_CHECK(IsPieceOf(*field, text) && field->find('&') == std::string_view::npos, input);
    size_t start = static_cast<size_t>(field->data() - text.data());
    FUZZ_CHECK(start > name.size() && text.substr(start - name.size() - 1, name.size() + 1) == std::string(name) + "=",
               input);
    size_t nameStart = start - name.size() - 1;
    FUZZ_CHECK(nameStart == 0 || text[nameStart - 1] == '&' || text[nameStart - 1] == '?', input);
    FUZZ_CHECK(last->data() == field->data() && last->data() + last->size() == text.data() + text.size(), input);
    return;
  }
  // Not there: a field added at the end is the one found.
  std::string added = std::string(text) + "&" + std::string(name) + "=v%41+";
  FUZZ_CHECK(FormField(added, name) == std::optional<std::string_view>("v%41+"), input);
}

void CheckCoding(std::string_view bytes) {
  std::string encoded = EncodeFormValue(bytes);
  for (char c : encoded)
    FUZZ_CHECK(std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._*%").find(c) !=
                   std::string_view::npos,
               bytes);
  FUZZ_CHECK(DecodeFormValue(encoded) == bytes, bytes);
  std::string decoded = DecodeFormValue(bytes);
  FUZZ_CHECK(decoded.size() <= bytes.size(), bytes);
  if (bytes.find_first_of("%+") == std::string_view::npos) FUZZ_CHECK(decoded == bytes, bytes);
}

// The lines of text, split at LF, each without the CR before its LF.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    visit(line);
    start = end + 1;
  }
}

void CheckStoredText(std::string_view text) {
  std::string broken = BreakLongLines(text);
  FUZZ_CHECK(BreakLongLines(broken) == broken, text);
  ForEachLine(broken, [&](std::string_view line) { FUZZ_CHECK(line.size() <= 1001, text); });

  // Without line ends of its own, the breaks are the only ones: taken out,
  // the text is back, and each lies between two whole characters.
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    std::vector<bool> boundary(text.size() + 1, false);
    for (size_t i = 0; i < text.size(); i += sjis::CharLength(text, i)) boundary[i] = true;
    std::string joined;
    for (size_t i = 0; i < broken.size(); ++i) {
      if (broken.compare(i, 2, "\r\n") == 0) {
        FUZZ_CHECK(boundary[joined.size()], text);
        ++i;
        continue;
      }
      joined += broken[i];
    }
    FUZZ_CHECK(joined == text, text);
  }

  std::string stored = DecodeStoredText(text, IsEndMarkLine);
  ForEachLine(stored, [&](std::string_view line) {
    FUZZ_CHECK(!IsEndMarkLine(line), text);
    FUZZ_CHECK(line.size() <= 1001, text);
  });
  FUZZ_CHECK(GuardMarkLines(stored, IsEndMarkLine) == stored, text);
  std::optional<std::string> comment = DecodeCommentText(text);
  if (comment) ForEachLine(*comment, [&](std::string_view line) { FUZZ_CHECK(!IsEndMarkLine(line), text); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider input(data, size);
  // A field name as the modules use them: letters, digits, "_".
  std::string name = input.ConsumeRandomLengthString(10);
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  if (name.empty()) name = "mode";
  size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 300);
  std::string text = input.ConsumeRemainingBytesAsString();
  CheckLookups(text, name, capacity, bytes);
  CheckCoding(text);
  CheckStoredText(text);
  return 0;
}
