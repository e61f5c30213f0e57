#include "server/search/text_index.h"

#include "server/search/text_fold.h"

namespace search {

const std::string& TextIndex::Folded(std::string_view id, std::string_view text) {
  auto found = entries_.find(id);
  if (found == entries_.end()) found = entries_.emplace(std::string(id), Entry{}).first;
  Entry& entry = found->second;
  bool fresh = entry.seen == 0;
  entry.seen = round_;
  if (fresh || entry.text != text) {
    entry.text.assign(text);
    entry.folded.clear();
    FoldText(text, entry.folded);
    entry.folded.shrink_to_fit();
  }
  return entry.folded;
}

void TextIndex::Sweep() {
  std::erase_if(entries_, [this](const auto& item) { return item.second.seen != round_; });
  ++round_;
}

}  // namespace search
