#include "server/core/comment_text.h"

#include <algorithm>

#include "server/core/char_reference.h"
#include "server/core/form_field.h"
#include "server/core/params.h"
#include "server/core/sjis.h"

namespace {
constexpr size_t kBytesPerLine = 1001;
constexpr size_t kCommentValueSkip = 8;  // "comment="

// A character reference stands for one character: a break inside it
// would leave two pieces of text that name nothing.
size_t CharacterLength(std::string_view text, size_t i) {
  size_t reference = text[i] == '&' ? PassedReferenceLength(text.substr(i)) : 0;
  return reference > 0 ? reference : sjis::CharLength(text, i);
}

}  // namespace

bool IsEndMarkLine(std::string_view line) { return line == kEndMark; }

std::string BreakLongLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / kBytesPerLine * 2);
  size_t count = 0;  // bytes of the line so far, without its line end
  size_t i = 0;
  while (i < text.size()) {
    // A line end is no part of the line: a line that is full right before
    // it needs no break, so a text saved again comes back the same.
    bool lineEnd = text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    size_t length = lineEnd ? 1 : CharacterLength(text, i);
    if (!lineEnd && count + length > kBytesPerLine) {
      out += "\r\n";
      count = 0;
    }
    out.append(text.substr(i, length));
    if (text[i] == '\n')
      count = 0;
    else if (!lineEnd)
      count += length;
    i += length;
  }
  return out;
}

std::string GuardMarkLines(std::string_view text, MarkLineTest isMark) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t pos = 0;
  for (;;) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    bool withCr = !line.empty() && line.back() == '\r';
    if (withCr) line.remove_suffix(1);
    out.append(line);
    if (isMark(line)) out += ' ';
    if (withCr) out += '\r';
    if (lf == std::string_view::npos) break;
    out += '\n';
    pos = lf + 1;
  }
  return out;
}

std::string DecodeStoredText(std::string_view encoded, MarkLineTest isMark) {
  return GuardMarkLines(BreakLongLines(DecodeFormValue(encoded)), isMark);
}

std::optional<std::string> DecodeCommentText(std::string_view params, MarkLineTest isMark) {
  size_t at = FieldNameAt(params, "comment");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = params.substr(std::min(params.size(), at + kCommentValueSkip));
  size_t end = rest.find('&');
  if (end == std::string_view::npos) return std::string();
  return DecodeStoredText(rest.substr(0, end), isMark);
}
