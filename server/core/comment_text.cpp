#include "server/core/comment_text.h"

#include <algorithm>

#include "server/core/params.h"

namespace {
constexpr size_t kBytesPerLine = 1001;
constexpr size_t kCommentValueSkip = 8;  // "comment="
}  // namespace

std::string DecodeWithLineBreaks(std::string_view encoded) {
  std::string decoded = DecodeFormValue(encoded);
  std::string out;
  out.reserve(decoded.size() + decoded.size() / kBytesPerLine * 2);
  size_t count = 0;
  for (char c : decoded) {
    if (c == '\n') count = 0;
    out += c;
    if (++count >= kBytesPerLine) {
      out += "\r\n";
      count = 0;
    }
  }
  return out;
}

std::optional<std::string> DecodeCommentText(std::string_view params) {
  size_t at = params.find("comment");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = params.substr(std::min(params.size(), at + kCommentValueSkip));
  size_t end = rest.find('&');
  if (end == std::string_view::npos) return std::string();
  return DecodeWithLineBreaks(rest.substr(0, end));
}
