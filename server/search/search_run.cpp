#include "server/search/search_run.h"

#include <algorithm>

#include "platform/clock.h"
#include "server/search/context_line.h"

namespace search {

namespace {

// A listed hit and the order it came in: of two hits of the same time the
// earlier one ranks first.
struct Ranked {
  Hit hit;
  size_t order = 0;
  // Its text was not read by this search: read again once listed.
  bool unread = false;
};

// True when a ranks before b.
bool RanksBefore(const Ranked& a, const Ranked& b) {
  return a.hit.when != b.hit.when ? a.hit.when > b.hit.when : a.order < b.order;
}

// Takes the source's texts, matches them and keeps the best hits.
class Collector final : public TextVisitor {
 public:
  Collector(const SearchQuery& query, TextIndex& index, size_t listed)
      : query_(query), index_(index), listed_(listed) {}

  bool Known(std::string_view file, const platform::FileFacts& facts) const override {
    const KeptFile* kept = index_.Current(file, facts);
    if (kept == nullptr) {
      index_.StartFile(file, facts);
      return false;
    }
    for (size_t i = 0; i < kept->texts.size(); ++i) {
      if (!query_.MatchesFolded(kept->FoldedText(i))) continue;
      SearchText text;
      text.kind = kept->kind;
      text.when = kept->texts[i].when;
      text.key = kept->key;
      Consider(text, true);
    }
    return true;
  }

  void Expect(const std::function<size_t()>& bytes) const override {
    if (index_.KeepsNothing()) index_.Expect(bytes());
  }

  // The best hits, best first.
  std::vector<Ranked> TakeBest() {
    std::sort(best_.begin(), best_.end(), RanksBefore);
    return std::move(best_);
  }
  size_t Total() const { return total_; }

 private:
  void Take(const SearchText& text) const override {
    bool matches = false;
    if (!text.file.empty()) {
      matches = query_.MatchesFolded(index_.AddText(text, scratch_));
    } else if (!text.id.empty()) {
      matches = query_.MatchesFolded(index_.Folded(text.id, text.text));
    } else {
      matches = query_.Matches(text.text, scratch_);
    }
    if (matches) Consider(text, false);
  }

  // The best hits so far as a heap with the lowest ranked in front: only
  // they are copied.
  void Consider(const SearchText& text, bool unread) const {
    Ranked ranked;
    ranked.order = total_++;
    ranked.hit.kind = text.kind;
    ranked.hit.when = text.when;
    if (best_.size() == listed_ && (listed_ == 0 || !RanksBefore(ranked, best_.front()))) return;
    ranked.hit.key = text.key;
    ranked.hit.shown = text.shown;
    ranked.hit.text = text.text;
    ranked.unread = unread;
    best_.push_back(std::move(ranked));
    std::push_heap(best_.begin(), best_.end(), RanksBefore);
    if (best_.size() > listed_) {
      std::pop_heap(best_.begin(), best_.end(), RanksBefore);
      best_.pop_back();
    }
  }

  const SearchQuery& query_;
  TextIndex& index_;
  size_t listed_;
  mutable size_t total_ = 0;
  mutable std::vector<Ranked> best_;
  mutable std::string scratch_;
};

}  // namespace

SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, const TextReader& reread,
                       TextIndex& index, size_t listed) {
  index.Begin(platform::NowNs());
  Collector collector(query, index, listed);
  texts(collector);
  index.Sweep();
  SearchResult result;
  result.total = collector.Total();
  // Of a text read again only the line the page shows is kept: a listed
  // hit holds no more than it needs.
  std::string text;
  for (Ranked& ranked : collector.TakeBest()) {
    // A file gone or unreadable since it was listed shows no line.
    if (ranked.unread) ranked.hit.text = reread && reread(ranked.hit, text) ? ShownLine(text, query) : "";
    result.hits.push_back(std::move(ranked.hit));
  }
  return result;
}

SearchResult RunSearch(const SearchQuery& query, const TextSource& texts, TextIndex& index, size_t listed) {
  return RunSearch(query, texts, TextReader(), index, listed);
}

}  // namespace search
