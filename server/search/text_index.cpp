#include "server/search/text_index.h"

#include <algorithm>

#include "server/search/text_fold.h"

namespace search {

namespace {

// What an allocation of size bytes takes from a common allocator: a word
// of bookkeeping, rounded to 16 bytes, 32 at least.
size_t Allocated(size_t size) { return size == 0 ? 0 : std::max<size_t>(32, (size + 8 + 15) / 16 * 16); }

// Bytes of a string beyond the object itself: none while it fits inside.
size_t HeapOf(const std::string& s) { return s.capacity() > 15 ? Allocated(s.capacity() + 1) : 0; }

template <typename T>
size_t HeapOf(const std::vector<T>& v) {
  return Allocated(v.capacity() * sizeof(T));
}

// A map node: the next pointer, the cached hash and the pair.
template <typename Map>
size_t NodesOf(const Map& map) {
  return map.size() * Allocated(sizeof(void*) + sizeof(size_t) + sizeof(typename Map::value_type)) +
         Allocated(map.bucket_count() * sizeof(void*));
}

}  // namespace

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

const KeptFile* TextIndex::Current(std::string_view file, const platform::FileFacts& facts) {
  auto found = files_.find(file);
  if (found == files_.end()) return nullptr;
  KeptFile& kept = found->second;
  if (!kept.settled || kept.facts != facts) return nullptr;
  kept.seen = round_;
  return &kept;
}

void TextIndex::StartFile(std::string_view file, const platform::FileFacts& facts) {
  FinishFile();
  auto found = files_.find(file);
  if (found == files_.end()) found = files_.emplace(std::string(file), KeptFile{}).first;
  KeptFile& kept = found->second;
  Drop(kept);
  kept = KeptFile{};
  kept.facts = facts;
  kept.settled = platform::FactsSettled(facts, nowNs_);
  kept.seen = round_;
  started_ = &kept;
  startedName_ = found->first;
}

std::string_view TextIndex::AddText(const SearchText& text, std::string& scratch) {
  if (started_ == nullptr || text.file != startedName_) {
    scratch.clear();
    FoldText(text.text, scratch);
    return scratch;
  }
  KeptFile& kept = *started_;
  if (kept.texts.empty()) {
    kept.kind = text.kind;
    kept.key.assign(text.key);
  }
  size_t start = building_.size();
  FoldText(text.text, building_);
  kept.texts.push_back(KeptText{text.when, building_.size()});
  return std::string_view(building_).substr(start);
}

void TextIndex::FinishFile() {
  if (started_ == nullptr) return;
  // Folded in a buffer used again for every file: what is kept takes its
  // size alone, in the bulk block while it has room.
  KeptFile& kept = *started_;
  if (bulkUsed_ + building_.size() <= bulk_.Size()) {
    char* at = bulk_.Data() + bulkUsed_;
    std::copy(building_.begin(), building_.end(), at);
    kept.folded = std::string_view(at, building_.size());
    bulkUsed_ += building_.size();
    bulkLive_ += building_.size();
  } else {
    kept.own.assign(building_);
    kept.folded = kept.own;
  }
  building_.clear();
  started_->texts.shrink_to_fit();
  started_ = nullptr;
  startedName_ = {};
}

void TextIndex::Expect(size_t bytes) {
  if (!KeepsNothing()) return;
  bulk_ = platform::BulkMemory(bytes);
  bulkUsed_ = 0;
  bulkLive_ = 0;
}

bool TextIndex::InBulk(std::string_view folded) const {
  return !folded.empty() && folded.data() >= bulk_.Data() && folded.data() < bulk_.Data() + bulk_.Size();
}

void TextIndex::Drop(const KeptFile& kept) {
  if (InBulk(kept.folded)) bulkLive_ -= kept.folded.size();
}

void TextIndex::Sweep() {
  FinishFile();
  building_ = std::string();
  std::erase_if(entries_, [this](const auto& item) { return item.second.seen != round_; });
  std::erase_if(files_, [this](const auto& item) {
    if (item.second.seen == round_) return false;
    Drop(item.second);
    return true;
  });
  ++round_;
  // What the block has no use for goes back; once an eighth of it holds
  // texts no longer kept, the rest move out and it goes.
  bulk_.Shrink(bulkUsed_);
  if (bulkLive_ >= bulkUsed_ - bulkUsed_ / 8) return;
  for (auto& item : files_) {
    KeptFile& kept = item.second;
    if (!InBulk(kept.folded)) continue;
    kept.own.assign(kept.folded);
    kept.folded = kept.own;
  }
  bulk_ = platform::BulkMemory();
  bulkUsed_ = 0;
  bulkLive_ = 0;
}

size_t TextIndex::HeldBytes() const {
  size_t bytes = NodesOf(entries_) + NodesOf(files_) + bulk_.Size();
  for (const auto& [id, entry] : entries_) bytes += HeapOf(id) + HeapOf(entry.text) + HeapOf(entry.folded);
  for (const auto& [name, kept] : files_)
    bytes += HeapOf(name) + HeapOf(kept.key) + HeapOf(kept.own) + HeapOf(kept.texts);
  return bytes;
}

size_t TextIndex::FileBytes() const {
  size_t bytes = 0;
  for (const auto& item : files_) bytes += static_cast<size_t>(std::max<int64_t>(item.second.facts.size, 0));
  return bytes;
}

}  // namespace search
