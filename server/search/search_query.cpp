/*
 * Splits a decoded query into words at blanks, folds each word, and tests texts against those
 * words. Matches folds a text into the caller's scratch string and hands it to MatchesFolded.
 * MatchesFolded requires every word to be found at a unit start through FindFolded. FirstMatch and
 * AllMatches fold the text again, this time with origins, so that folded offsets map back to byte
 * spans of the stored text.
 */
#include "server/search/search_query.h"

#include <algorithm>
#include <cstdint>

#include "server/core/sjis.h"
#include "server/search/text_fold.h"

namespace search {

namespace {

constexpr unsigned char kWideBlankLead = 0x81;
constexpr unsigned char kWideBlankTrail = 0x40;

bool IsNarrowBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the blank at text[i] (a full-width one is two bytes), or 0.
size_t BlankLength(std::string_view text, size_t i) {
  if (IsNarrowBlank(text[i])) return 1;
  // The trail byte text[i + 1] is read only after CharLength reports two bytes, so a lone lead
  // byte at the text's end is never read past.
  bool wide = sjis::CharLength(text, i) == 2 && static_cast<unsigned char>(text[i]) == kWideBlankLead &&
              static_cast<unsigned char>(text[i + 1]) == kWideBlankTrail;
  return wide ? 2 : 0;
}

// A text folded with the offset of each folded byte's character, and the
// text's end after the last.
struct FoldedWithOrigins {
  explicit FoldedWithOrigins(std::string_view text) {
    FoldText(text, folded, &origins);
    // This end entry lets SpanOf reach the folded end: for "AB", folded "ab" has origins {0,1}
    // plus 2, so SpanOf(1,1) gives start 1 and length 1.
    origins.push_back(static_cast<uint32_t>(text.size()));
  }
  Span SpanOf(size_t foldedStart, size_t foldedLength) const {
    size_t start = origins[foldedStart];
    return Span{start, origins[foldedStart + foldedLength] - start};
  }
  std::string folded;
  std::vector<uint32_t> origins;
};

}  // namespace

SearchQuery::SearchQuery(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t blank = BlankLength(text, i);
    if (blank != 0) {
      i += blank;
      continue;
    }
    size_t end = i;
    while (end < text.size() && BlankLength(text, end) == 0) end += StoredCharLength(text, end);
    std::string word;
    FoldText(text.substr(i, end - i), word);
    words_.push_back(std::move(word));
    i = end;
  }
}

bool SearchQuery::Matches(std::string_view text, std::string& folded) const {
  folded.clear();
  FoldText(text, folded);
  return MatchesFolded(folded);
}

bool SearchQuery::MatchesFolded(std::string_view folded) const {
  // A query with no words matches nothing rather than everything.
  if (words_.empty()) return false;
  for (const std::string& word : words_)
    if (FindFolded(folded, word) == std::string::npos) return false;
  return true;
}

Span SearchQuery::FirstMatch(std::string_view text) const {
  FoldedWithOrigins text_(text);
  size_t best = std::string::npos;
  size_t bestLength = 0;
  for (const std::string& word : words_) {
    size_t hit = FindFolded(text_.folded, word);
    // npos is the largest size_t, so any hit beats it; on equal offsets the earlier word keeps its
    // length.
    if (hit < best) {
      best = hit;
      bestLength = word.size();
    }
  }
  if (best == std::string::npos) return Span{};
  return text_.SpanOf(best, bestLength);
}

std::vector<Span> SearchQuery::AllMatches(std::string_view text) const {
  FoldedWithOrigins text_(text);
  std::vector<Span> spans;
  for (const std::string& word : words_) {
    // An empty word would find a hit at the same offset forever, since hit + 0 does not advance.
    if (word.empty()) continue;
    for (size_t hit = FindFolded(text_.folded, word); hit != std::string::npos;
         hit = FindFolded(text_.folded, word, hit + word.size()))
      spans.push_back(text_.SpanOf(hit, word.size()));
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> joined;
  for (const Span& span : spans) {
    // Touching spans are joined too: {0,3} and {3,1} become {0,4}, and {0,3} and {2,4} become
    // {0,6}.
    if (!joined.empty() && span.start <= joined.back().start + joined.back().length) {
      Span& last = joined.back();
      last.length = std::max(last.start + last.length, span.start + span.length) - last.start;
      continue;
    }
    joined.push_back(span);
  }
  return joined;
}

}  // namespace search
