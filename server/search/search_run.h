// One search over every text: which texts hold every word of the query,
// and the newest of them for the results page.
#pragma once

#include <cstddef>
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
  std::string text;
};

struct SearchResult {
  size_t total = 0;       // every text that matched
  std::vector<Hit> hits;  // the newest kListedHits of them, newest first
};

// Looks through every text of texts; index keeps their folded forms
// between searches and is swept afterwards.
SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, TextIndex& index,
                       size_t listed = kListedHits);

}  // namespace search
