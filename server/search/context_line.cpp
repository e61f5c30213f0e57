#include "server/search/context_line.h"

#include "server/core/html_escape.h"
#include "server/search/text_fold.h"

namespace search {

namespace {

// How much of the shown piece comes before the first occurrence.
constexpr size_t kBytesBefore = 50;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line around span; line ends are single bytes that no double-byte
// character holds, so a plain byte search finds them.
Span LineAround(std::string_view text, const Span& span) {
  size_t start = span.start;
  while (start > 0 && !IsLineEnd(text[start - 1])) --start;
  size_t end = span.start + span.length;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  return Span{start, end - start};
}

// The piece of line to show around the occurrence match (offsets in
// line): at most about kContextBytes, the occurrence always whole, cut on
// character boundaries.
Span PieceAround(std::string_view line, const Span& match) {
  if (line.size() <= kContextBytes) return Span{0, line.size()};
  size_t wanted = match.start > kBytesBefore ? match.start - kBytesBefore : 0;
  size_t start = 0;
  while (start < wanted) start += StoredCharLength(line, start);
  if (start > match.start) start = match.start;
  size_t end = start;
  while (end < line.size() && (end - start < kContextBytes || end < match.start + match.length))
    end += StoredCharLength(line, end);
  return Span{start, end - start};
}

}  // namespace

std::string ContextHtml(std::string_view text, const SearchQuery& query) {
  Span first = query.FirstMatch(text);
  Span lineSpan = LineAround(text, first);
  std::string_view line = text.substr(lineSpan.start, lineSpan.length);
  Span pieceSpan = PieceAround(line, Span{first.start - lineSpan.start, first.length});
  std::string_view piece = line.substr(pieceSpan.start, pieceSpan.length);

  std::string html;
  if (pieceSpan.start > 0) html.append("…");
  size_t shown = 0;
  for (const Span& match : query.AllMatches(piece)) {
    html.append(EscapeTextArea(piece.substr(shown, match.start - shown)));
    html.append("<mark>").append(EscapeTextArea(piece.substr(match.start, match.length))).append("</mark>");
    shown = match.start + match.length;
  }
  html.append(EscapeTextArea(piece.substr(shown)));
  if (pieceSpan.start + pieceSpan.length < line.size()) html.append("…");
  return html;
}

}  // namespace search
