// The texts a search looks through, as the portal hands them over: every
// diary day, ToDo entry and memo, one at a time. The password store is
// never among them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace search {

enum class TextKind { kDiary, kToDo, kMemo };

struct SearchText {
  TextKind kind = TextKind::kDiary;
  // Names the text among all others (say "D20260115", "M" and a memo's
  // name), so its folded form can be kept; empty: folded for this search
  // only.
  std::string_view id;
  // YYYYMMDDhhmmss, local time: the diary's day, the ToDo entry's creation,
  // the memo's last change. A larger value is newer.
  int64_t when = 0;
  // ToDo: the entry's identifier; memo: its name; diary: empty.
  std::string_view key;
  // ToDo: the creation date as the list shows it; else empty.
  std::string_view shown;
  std::string_view text;
};

using TextVisitor = std::function<void(const SearchText&)>;
// Calls the visitor once for each text there is to search.
using TextSource = std::function<void(const TextVisitor&)>;

// The YYYYMMDDhhmmss value of a date and time.
inline int64_t WhenOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return ((((static_cast<int64_t>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 +
         second;
}

}  // namespace search
