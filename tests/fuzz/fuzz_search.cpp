// Search queries and folding. The folded text is whole units with an
// origin per byte that never goes back; a text is always found by a query
// of its own words; the occurrences found lie in the text, in order,
// apart, the first of them the one FirstMatch gives; the context line
// shown for a hit holds only the markup it writes (each word marked, the
// rest escaped) and marks something whenever the text matches.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "server/core/char_reference.h"
#include "server/search/context_line.h"
#include "server/search/search_query.h"
#include "server/search/text_fold.h"

namespace {

using search::SearchQuery;
using search::Span;

void CheckFolding(std::string_view text, std::string_view input) {
  std::string folded;
  std::vector<uint32_t> origins;
  search::FoldText(text, folded, &origins);
  FUZZ_CHECK(origins.size() == folded.size(), input);
  for (size_t i = 0; i < origins.size(); ++i) {
    FUZZ_CHECK(origins[i] < text.size(), input);
    FUZZ_CHECK(i == 0 || origins[i - 1] <= origins[i], input);
  }
  size_t unit = 0;
  while (unit < folded.size()) {
    size_t length = search::FoldedUnitLength(static_cast<unsigned char>(folded[unit]));
    // A unit comes from one character: all its bytes share an origin.
    for (size_t k = 1; k < length && unit + k < folded.size(); ++k)
      FUZZ_CHECK(origins[unit + k] == origins[unit], input);
    unit += length;
  }
  FUZZ_CHECK(unit == folded.size(), input);
  std::string plain;
  search::FoldText(text, plain);
  FUZZ_CHECK(plain == folded, input);
}

void CheckMatches(std::string_view text, const SearchQuery& query, std::string_view input) {
  std::vector<Span> all = query.AllMatches(text);
  Span first = query.FirstMatch(text);
  for (size_t i = 0; i < all.size(); ++i) {
    FUZZ_CHECK(all[i].length > 0 && all[i].start + all[i].length <= text.size(), input);
    FUZZ_CHECK(i == 0 || all[i - 1].start + all[i - 1].length < all[i].start, input);
  }
  FUZZ_CHECK((first.length == 0) == all.empty(), input);
  if (!all.empty()) FUZZ_CHECK(first.start == all[0].start, input);
  std::string scratch;
  if (query.Matches(text, scratch)) FUZZ_CHECK(!all.empty(), input);
}

// The context line holds escaped text, "<mark>" around occurrences, and
// the ellipsis (code page 932 "…") where the line is cut.
void CheckContext(std::string_view text, const SearchQuery& query, std::string_view input) {
  std::string html = search::ContextHtml(text, query);
  bool open = false;
  bool marked = false;
  for (size_t i = 0; i < html.size(); ++i) {
    std::string_view rest = std::string_view(html).substr(i);
    if (rest.starts_with("<mark>")) {
      FUZZ_CHECK(!open, input);
      open = marked = true;
      i += 5;
      continue;
    }
    if (rest.starts_with("</mark>")) {
      FUZZ_CHECK(open, input);
      open = false;
      i += 6;
      continue;
    }
    FUZZ_CHECK(html[i] != '<' && html[i] != '>' && html[i] != '"', input);
    if (html[i] == '&')
      FUZZ_CHECK(PassedReferenceLength(rest) > 0 || rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                     rest.starts_with("&gt;") || rest.starts_with("&quot;"),
                 input);
    FUZZ_CHECK(html[i] != '\r' && html[i] != '\n', input);
  }
  FUZZ_CHECK(!open, input);
  std::string scratch;
  if (query.Matches(text, scratch)) FUZZ_CHECK(marked, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider input(data, size);
  std::string typed = input.ConsumeRandomLengthString(60);
  std::string text = input.ConsumeRemainingBytesAsString();
  CheckFolding(text, bytes);
  CheckFolding(typed, bytes);
  SearchQuery query(typed);
  CheckMatches(text, query, bytes);
  CheckContext(text, query, bytes);

  // A text holds its own words (a short one: each word is searched for).
  if (text.size() > 512) return 0;
  SearchQuery own(text);
  std::string scratch;
  if (!own.Empty()) FUZZ_CHECK(own.Matches(text, scratch), bytes);
  return 0;
}
