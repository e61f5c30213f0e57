// One search over every text: which texts hold every word of the query,
// and the newest of them for the results page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "server/search/search_query.h"
#include "server/search/search_texts.h"
#include "server/search/text_index.h"

namespace search {

// At most this many hits are listed; the rest are only counted.
inline constexpr size_t kListedHits = 200;

// A text that matched, copied out of its source.
struct Hit {
  TextKind kind = TextKind::kDiary;
  int64_t when = 0;
  std::string key;
  std::string shown;
  // The whole text; of a text read again for the page (TextReader), the
  // line the page shows.
  std::string text;
};

struct SearchResult {
  size_t total = 0;       // every text that matched
  std::vector<Hit> hits;  // the newest kListedHits of them, newest first
};

// Reads again the text of a listed hit whose file the index knew, into
// text; false when it cannot.
using TextReader = std::function<bool(const Hit& hit, std::string& text)>;

// Looks through every text of texts; index keeps their folded forms
// between searches and is swept afterwards. The listed hits of files that
// were not read are read again with reread.
SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, const TextReader& reread,
                       TextIndex& index, size_t listed = kListedHits);
// The same for a source that reads no files.
SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, TextIndex& index,
                       size_t listed = kListedHits);

}  // namespace search
