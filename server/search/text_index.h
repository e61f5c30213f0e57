// The folded forms of the texts searched before, kept between searches so
// a text is read and folded again only when it changed.
//
// Texts read from files are kept by file, tied to the file's facts
// (platform::FileFacts) as listed before it was read, and only their
// folded forms are kept: the few texts a results page shows are read
// again. A file whose facts differ is read anew, and so is one that had
// changed shortly before it was read, since a second change within the
// file system's time steps can leave its facts the same.
//
// Texts named by an id instead are kept with the bytes they were folded
// from and used only when the text handed in has the very same bytes.
//
// Either way the index never answers from an old version.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bulk_memory.h"
#include "platform/file.h"
#include "server/search/search_texts.h"

namespace search {

// A text kept of a file: where its folded form ends in the file's, and
// when it was written.
struct KeptText {
  int64_t when = 0;
  size_t end = 0;
};

struct KeptFile {
  platform::FileFacts facts;
  // Read at least platform::kFactsSettleNs after its last change: its
  // facts vouch for it (platform::FactsSettled).
  bool settled = false;
  uint64_t seen = 0;
  TextKind kind = TextKind::kDiary;
  std::string key;
  // The folded forms of its texts, one after another: in the index's bulk
  // block, or in own.
  std::string_view folded;
  std::string own;
  std::vector<KeptText> texts;

  std::string_view FoldedText(size_t i) const {
    size_t start = i == 0 ? 0 : texts[i - 1].end;
    return folded.substr(start, texts[i].end - start);
  }
};

class TextIndex {
 public:
  // The folded form of text, which the source names id.
  const std::string& Folded(std::string_view id, std::string_view text);

  // Starts a search at nowNs (platform::NowNs()): files count as settled
  // when they had not changed for platform::kFactsSettleNs by then.
  void Begin(int64_t nowNs) { nowNs_ = nowNs; }
  // True while no file's texts are kept (before the first search).
  bool KeepsNothing() const { return files_.empty() && bulk_.Size() == 0; }
  // About bytes of files are to be read. When nothing is kept yet (the
  // first search), their folded forms go into one block taken at once.
  void Expect(size_t bytes);
  // The kept texts of file when facts are those it was read with and it
  // had settled then; nullptr when it is to be read.
  const KeptFile* Current(std::string_view file, const platform::FileFacts& facts);
  // Keeps file anew, read with facts; its texts follow through AddText.
  void StartFile(std::string_view file, const platform::FileFacts& facts);
  // Folds a text of the file last started and keeps it; returns its
  // folded form. A text of another file is folded and not kept.
  std::string_view AddText(const SearchText& text, std::string& scratch);

  // Drops what no call asked for since the last sweep: texts and files
  // that were deleted.
  void Sweep();
  // Texts named by id and files kept.
  size_t Size() const { return entries_.size() + files_.size(); }
  // The bytes the index holds, the allocator's bookkeeping counted as a
  // common allocator keeps it; and the bytes of the files it covers.
  size_t HeldBytes() const;
  size_t FileBytes() const;

 private:
  struct Entry {
    std::string text;
    std::string folded;
    uint64_t seen = 0;
  };
  // Looked up by string_view: no name is copied for a text seen before.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  void FinishFile();
  // Forgets kept's folded texts, counting what they left dead in bulk_.
  void Drop(const KeptFile& kept);
  bool InBulk(std::string_view folded) const;

  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
  std::unordered_map<std::string, KeptFile, NameHash, std::equal_to<>> files_;
  // The folded texts of the file being read, until it is finished.
  std::string building_;
  // The first search's folded texts, one after another: bulkUsed_ bytes
  // taken, bulkLive_ of them still kept.
  platform::BulkMemory bulk_;
  size_t bulkUsed_ = 0;
  size_t bulkLive_ = 0;
  KeptFile* started_ = nullptr;
  std::string_view startedName_;
  uint64_t round_ = 1;
  int64_t nowNs_ = 0;
};

}  // namespace search
