#include "server/search/search_run.h"

#include <algorithm>

namespace search {

SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, size_t listed) {
  SearchResult result;
  std::string folded;
  texts([&](const SearchText& text) {
    if (!query.Matches(text.text, folded)) return;
    ++result.total;
    result.hits.push_back(Hit{text.kind, text.when, std::string(text.key), std::string(text.shown),
                              std::string(text.text)});
  });
  // Texts of the same time keep the order they came in.
  std::stable_sort(result.hits.begin(), result.hits.end(),
                   [](const Hit& a, const Hit& b) { return a.when > b.when; });
  if (result.hits.size() > listed) result.hits.resize(listed);
  return result;
}

}  // namespace search
