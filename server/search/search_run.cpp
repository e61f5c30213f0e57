#include "server/search/search_run.h"

#include <algorithm>

namespace search {

namespace {

// A listed hit and the order it came in: of two hits of the same time the
// earlier one ranks first.
struct Ranked {
  Hit hit;
  size_t order = 0;
};

// True when a ranks before b.
bool RanksBefore(const Ranked& a, const Ranked& b) {
  return a.hit.when != b.hit.when ? a.hit.when > b.hit.when : a.order < b.order;
}

}  // namespace

SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, TextIndex& index, size_t listed) {
  SearchResult result;
  // The best hits so far as a heap with the lowest ranked in front: only
  // they are copied.
  std::vector<Ranked> best;
  std::string scratch;
  texts([&](const SearchText& text) {
    bool matches = false;
    if (text.id.empty()) {
      matches = query.Matches(text.text, scratch);
    } else {
      matches = query.MatchesFolded(index.Folded(text.id, text.text));
    }
    if (!matches) return;
    Ranked ranked;
    ranked.order = result.total++;
    ranked.hit.kind = text.kind;
    ranked.hit.when = text.when;
    if (best.size() == listed && (listed == 0 || !RanksBefore(ranked, best.front()))) return;
    ranked.hit.key = text.key;
    ranked.hit.shown = text.shown;
    ranked.hit.text = text.text;
    best.push_back(std::move(ranked));
    std::push_heap(best.begin(), best.end(), RanksBefore);
    if (best.size() > listed) {
      std::pop_heap(best.begin(), best.end(), RanksBefore);
      best.pop_back();
    }
  });
  index.Sweep();
  std::sort(best.begin(), best.end(), RanksBefore);
  for (Ranked& ranked : best) result.hits.push_back(std::move(ranked.hit));
  return result;
}

}  // namespace search
