// The texts a search looks through, as the portal hands them over: every
// diary day, ToDo entry and memo, one at a time. The password store is
// never among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/file.h"

namespace search {

enum class TextKind { kDiary, kToDo, kMemo };

struct SearchText {
  TextKind kind = TextKind::kDiary;
  // Names a text that comes from no file among all others, so its folded
  // form is kept while its bytes stay the same; empty (and no file):
  // folded for this search only.
  std::string_view id;
  // Names the file the text was read from, after TextVisitor::Known said
  // it must be read (say "D202601", "M" and a memo's name): the search
  // then keeps its folded form, tied to the file's facts, and reads it
  // again only when the file changed. Every text of a file has the same
  // kind and key, and no shown text.
  std::string_view file;
  // YYYYMMDDhhmmss, local time: the diary's day, the ToDo entry's creation,
  // the memo's last change. A larger value is newer.
  int64_t when = 0;
  // ToDo: the entry's identifier; memo: its name; diary: empty.
  std::string_view key;
  // ToDo: the creation date as the list shows it; else empty.
  std::string_view shown;
  std::string_view text;
};

// What a source hands its texts to.
class TextVisitor {
 public:
  // Takes one text.
  void operator()(const SearchText& text) const { Take(text); }
  // Asked before the source reads a file, with the facts its listing gave:
  // true when the texts the file held when last read are known and the
  // file has not changed since, so the source skips it; false when the
  // source is to read it and hand over its texts (naming the file) before
  // it asks about another file.
  virtual bool Known(std::string_view file, const platform::FileFacts& facts) const = 0;
  // Told before any file is asked about: about how many bytes the files
  // hold together, so a first search can keep their texts in one piece.
  // bytes is called only then: later searches need no count.
  virtual void Expect(const std::function<size_t()>& bytes) const = 0;

 protected:
  ~TextVisitor() = default;
  virtual void Take(const SearchText& text) const = 0;
};

// Calls the visitor once for each text there is to search.
using TextSource = std::function<void(const TextVisitor&)>;

// The YYYYMMDDhhmmss value of a date and time.
inline int64_t WhenOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return ((((static_cast<int64_t>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 +
         second;
}

}  // namespace search
