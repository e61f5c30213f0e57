#include "server/search/context_line.h"

#include <algorithm>

#include "server/core/html_escape.h"
#include "server/search/text_fold.h"

namespace search {

namespace {

// How much of the shown piece comes before the first occurrence.
constexpr size_t kBytesBefore = 50;

// The first line of text that holds a word, with the word's first
// occurrence in it; the first line and an empty span when none does.
// Words hold no line end, so the lines are looked at one by one and the
// text is folded no further than the line that is shown. Line ends are
// single bytes that no double-byte character holds: a plain byte search
// finds them.
std::string_view LineWithMatch(std::string_view text, const SearchQuery& query, Span& match) {
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string_view line = text.substr(start, end - start);
    match = query.FirstMatch(line);
    if (match.length != 0) return line;
    start = end + 1;
  }
  match = Span{};
  return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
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

std::string_view ShownLine(std::string_view text, const SearchQuery& query) {
  Span first;
  return LineWithMatch(text, query, first);
}

std::string ContextHtml(std::string_view text, const SearchQuery& query) {
  Span first;
  std::string_view line = LineWithMatch(text, query, first);
  Span pieceSpan = PieceAround(line, first);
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
