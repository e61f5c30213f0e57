/*
 * Builds and reads the store's plain text and keeps the folder model in order. FormatStoreText
 * writes the header, id and name line pairs after "[dir]", then "[itm]", each item's seven line
 * fields and its memo ended by the record mark, then the end mark and blanks up to a whole 8-byte
 * block. ParseStoreText reads that back through StoreReader and files each item under the folder
 * its Dir names. FitsStoreFormat is checked before writing so the text reads back unchanged, and
 * the insert helpers keep folders and items sorted by name.
 */
#include "server/pass/pass_store.h"

#include <algorithm>
#include <utility>

#include "server/core/make_hash.h"
#include "server/core/sjis.h"
#include "server/core/wipe.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFolderMark = "[dir]\r\n";
constexpr std::string_view kItemMark = "[itm]";
constexpr std::string_view kMemoEnd = "<--EOM-->\r\n";
constexpr std::string_view kEndMark = "<--EOF-->";
constexpr size_t kBlock = 8;
// Lines and memos of the plain text stay below this many bytes.
constexpr size_t kFieldLimit = 2048;

// The item fields that are one line each, in file order.
constexpr std::string PassItem::*kItemLines[] = {
    &PassItem::Hash, &PassItem::Dir,  &PassItem::ItemName, &PassItem::ID,
    &PassItem::Password, &PassItem::Icon, &PassItem::URL,
};

// Always 1 to 8, never 0. A length of 13 gets 3, and a length of 16 gets a whole block of 8, so
// blanks always follow the end mark.
size_t Padding(size_t length) { return kBlock - length % kBlock; }

size_t TextLength(const std::vector<PassFolder>& folders) {
  // Counts exactly what FormatStoreText appends, piece for piece, so its reserve is the final
  // size; a change to the format must change both. The header's terminating zero is not counted.
  size_t n = sizeof kStoreHeader - 1 + kLineEnd.size() + kFolderMark.size();
  for (const PassFolder& f : folders) n += f.id.size() + f.name.size() + 2 * kLineEnd.size();
  n += kItemMark.size() + kLineEnd.size();
  for (const PassFolder& f : folders)
    for (const PassItem& item : f.items) {
      for (auto field : kItemLines) n += (item.*field).size() + kLineEnd.size();
      n += item.Memo.size() + kMemoEnd.size();
    }
  n += kEndMark.size();
  return n + Padding(n);
}

// Reads the plain text line by line inside the data (before the end mark).
class StoreReader {
 public:
  explicit StoreReader(std::string_view data) : data_(data) {}

  bool Line(std::string_view& line) { return UpTo(kLineEnd, line); }
  // Takes the text from the current position up to the next mark and moves past the mark. When the
  // mark is missing it returns false and leaves the position where it was.
  bool UpTo(std::string_view mark, std::string_view& text) {
    size_t end = data_.find(mark, pos_);
    if (end == std::string_view::npos) return false;
    text = data_.substr(pos_, end - pos_);
    pos_ = end + mark.size();
    return true;
  }
  bool SkipPast(std::string_view mark) {
    std::string_view skipped;
    return UpTo(mark, skipped);
  }
  bool AtEnd() const { return pos_ >= data_.size(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// A record is the seven line fields in kItemLines order, then the memo up to the record mark,
// which lets a memo hold CR LF. A record cut short returns false with the item partly filled.
bool ReadItem(StoreReader& reader, PassItem& item) {
  std::string_view value;
  for (auto field : kItemLines) {
    if (!reader.Line(value)) return false;
    (item.*field).assign(value);
  }
  if (!reader.UpTo(kMemoEnd, value)) return false;
  item.Memo.assign(value);
  return true;
}

}  // namespace

PassItem::~PassItem() {
  for (auto field : kItemLines) WipeString(this->*field);
  WipeString(Memo);
}

PassFolder::~PassFolder() {
  WipeString(id);
  WipeString(name);
}

std::string FormatStoreText(const std::vector<PassFolder>& folders) {
  std::string text;
  text.reserve(TextLength(folders));
  text.append(kStoreHeader).append(kLineEnd).append(kFolderMark);
  for (const PassFolder& f : folders) text.append(f.id).append(kLineEnd).append(f.name).append(kLineEnd);
  text.append(kItemMark).append(kLineEnd);
  for (const PassFolder& f : folders)
    for (const PassItem& item : f.items) {
      for (auto field : kItemLines) text.append(item.*field).append(kLineEnd);
      text.append(item.Memo).append(kMemoEnd);
    }
  text.append(kEndMark);
  text.append(Padding(text.size()), ' ');
  return text;
}

bool ParseStoreText(std::string_view text, std::vector<PassFolder>& folders) {
  folders.clear();
  // Only text before the first end mark is read, so the blanks after it are ignored; IsStoreLine
  // and IsStoreMemo keep the end mark out of every field.
  size_t end = text.find(kEndMark);
  if (end == std::string_view::npos) return false;
  StoreReader reader(text.substr(0, end));
  std::string_view line;
  if (!reader.Line(line) || line != kStoreHeader) return false;
  if (!reader.SkipPast(kFolderMark)) return false;
  if (!reader.Line(line)) return false;
  // Folder lines come in pairs, id then name, until an id line reads "[itm]". A text that ends
  // before that fails.
  while (line != kItemMark) {
    PassFolder folder;
    folder.id.assign(line);
    if (!reader.Line(line)) return false;
    folder.name.assign(line);
    folders.push_back(std::move(folder));
    if (!reader.Line(line)) return false;
  }
  while (!reader.AtEnd()) {
    PassItem item;
    if (!ReadItem(reader, item)) return false;
    // An item of a folder that does not exist fails the whole store.
    PassFolder* folder = FindFolder(folders, item.Dir);
    if (folder == nullptr) return false;
    folder->items.push_back(std::move(item));
  }
  return true;
}

PassFolder* FindFolder(std::vector<PassFolder>& folders, std::string_view id) {
  for (PassFolder& f : folders)
    if (f.id == id) return &f;
  return nullptr;
}

void InsertFolderByName(std::vector<PassFolder>& folders, PassFolder folder) {
  // Finds the first folder that sorts after the new name, so a new folder goes after those of
  // equal name. For example, "b" added to "a", "B", "c" lands between "B" and "c".
  auto at = std::find_if(folders.begin(), folders.end(), [&](const PassFolder& f) {
    return sjis::CompareNoCase(f.name, folder.name) > 0;
  });
  folders.insert(at, std::move(folder));
}

void InsertItemByName(PassFolder& folder, PassItem item) {
  item.Dir = folder.id;
  auto at = std::find_if(folder.items.begin(), folder.items.end(), [&](const PassItem& i) {
    return sjis::CompareNoCase(i.ItemName, item.ItemName) > 0;
  });
  folder.items.insert(at, std::move(item));
}

size_t FindItem(const PassFolder& folder, std::string_view hash) {
  size_t i = 0;
  while (i < folder.items.size() && !sjis::EqualsNoCase(folder.items[i].Hash, hash)) ++i;
  return i;
}

namespace {

template <class Taken>
std::string FreeIdentifier(std::string made, Taken taken) {
  // Fewer than the range of values can be taken, so a free one is found.
  while (taken(made)) made = NextHash(made);
  return made;
}

}  // namespace

std::string FreeFolderId(const std::vector<PassFolder>& folders, std::string made) {
  return FreeIdentifier(std::move(made), [&](const std::string& id) {
    return std::any_of(folders.begin(), folders.end(), [&](const PassFolder& f) { return f.id == id; });
  });
}

std::string FreeItemHash(const std::vector<PassFolder>& folders, std::string made) {
  return FreeIdentifier(std::move(made), [&](const std::string& hash) {
    for (const PassFolder& f : folders)
      for (const PassItem& item : f.items)
        if (sjis::EqualsNoCase(item.Hash, hash)) return true;
    return false;
  });
}

// A CR or LF would split the field into two lines, and an end mark would cut the text short when
// it is read back.
bool IsStoreLine(std::string_view value) {
  return value.size() < kFieldLimit && value.find_first_of("\r\n") == std::string_view::npos &&
         value.find(kEndMark) == std::string_view::npos;
}

// A memo ends at the record mark rather than at a line end, so CR LF may stay inside it.
bool IsStoreMemo(std::string_view memo) {
  return memo.size() < kFieldLimit && memo.find("<--EOM-->") == std::string_view::npos &&
         memo.find(kEndMark) == std::string_view::npos;
}

bool FitsStoreFormat(const std::vector<PassFolder>& folders) {
  for (const PassFolder& f : folders) {
    // A folder line reading "[itm]" would end the folder section early.
    if (!IsStoreLine(f.id) || !IsStoreLine(f.name) || f.id == kItemMark || f.name == kItemMark)
      return false;
    for (const PassItem& item : f.items) {
      // ParseStoreText files each item under the folder its Dir names. A Dir of another folder
      // would move the item on the next load, and one naming no folder would fail the load.
      if (item.Dir != f.id || !IsStoreMemo(item.Memo)) return false;
      for (auto field : kItemLines)
        if (!IsStoreLine(item.*field)) return false;
    }
  }
  return true;
}
