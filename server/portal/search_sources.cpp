// The texts the search looks through, gathered from the modules that keep
// them: diary days from the month files, ToDo entries from the list in
// memory (which every command saves at once), memos from the portal
// folder; the password store is left out. Every search takes the folders'
// listings with each file's facts as they stand now (platform/
// folder_listing.h), so a save by the server or by any other program is
// found at once, and reads only the files whose facts changed: the search
// keeps the folded forms of the rest, and the texts of the listed hits are
// read again for the page.
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "server/calendar/local_date.h"
#include "server/calendar/month_diary.h"
#include "server/core/data_paths.h"
#include "server/memo/memo_name.h"
#include "server/portal/portal.h"

namespace {

using search::SearchText;
using search::TextKind;
using search::TextVisitor;
using search::WhenOf;

constexpr int kLastDayOfMonth = 31;

// The year and month of a month file's name "YYYYMM.log"; false for any
// other name.
bool MonthOfFileName(std::string_view name, int& year, int& month) {
  if (name.size() != 10 || name.substr(6) != ".log") return false;
  int digits = 0;
  for (char c : name.substr(0, 6)) {
    if (c < '0' || c > '9') return false;
    digits = digits * 10 + (c - '0');
  }
  year = digits / 100;
  month = digits % 100;
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12;
}

void VisitDiaryDays(const std::vector<platform::DirEntry>& entries, const TextVisitor& visit) {
  std::string text;
  std::string file;
  for (const platform::DirEntry& entry : entries) {
    int year = 0;
    int month = 0;
    if (entry.isDirectory || !MonthOfFileName(entry.name, year, month)) continue;
    file.assign("D").append(entry.name, 0, 6);
    if (visit.Known(file, entry.facts)) continue;
    MonthDiary diary(year, month);
    for (int day = 1; day <= kLastDayOfMonth; ++day) {
      text.clear();
      diary.ReadDayText(text, day);
      if (text.empty()) continue;
      SearchText found;
      found.kind = TextKind::kDiary;
      found.when = WhenOf(year, month, day);
      found.file = file;
      found.text = text;
      visit(found);
    }
  }
}

// The creation time of a ToDo entry, "YY/MM/DD(Www) hh:mm:ss"; 0 when the
// text reads otherwise. Two-digit years from 70 on are of the 1900s.
int64_t WhenCreated(const std::string& date) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char weekday[4] = {};
  if (std::sscanf(date.c_str(), "%d/%d/%d(%3[A-Za-z]) %d:%d:%d", &year, &month, &day, weekday, &hour, &minute,
                  &second) != 7)
    return 0;
  year += year >= 70 ? 1900 : 2000;
  return WhenOf(year, month, day, hour, minute, second);
}

void VisitToDoEntries(const std::vector<ToDoEntry>& entries, const TextVisitor& visit) {
  for (const ToDoEntry& entry : entries) {
    SearchText found;
    found.kind = TextKind::kToDo;
    found.when = WhenCreated(entry.date);
    found.key = entry.hash;
    found.shown = entry.date;
    found.text = entry.comment;
    visit(found);
  }
}

int64_t WhenChanged(int64_t seconds) {
  std::tm local{};
  if (seconds < 0 || !platform::ToLocalTime(static_cast<std::time_t>(seconds), local)) return 0;
  return WhenOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// The memo searched: its name as the first line, then its text. Opened
// once for the text and the time of its last change (0 when unreadable).
bool ReadMemo(const std::string& name, std::string& named, int64_t& when) {
  platform::File file = platform::File::OpenRead(name);
  named.assign(name).append("\r\n");
  if (!file.IsOpen() || !file.ReadOpened(named)) return false;
  when = WhenChanged(file.OpenModified());
  return true;
}

void VisitMemos(const std::vector<platform::DirEntry>& entries, const TextVisitor& visit) {
  std::string named;
  std::string file;
  for (const platform::DirEntry& entry : entries) {
    if (!IsMemoFile(entry)) continue;
    file.assign("M").append(entry.name);
    if (visit.Known(file, entry.facts)) continue;
    SearchText found;
    if (!ReadMemo(entry.name, named, found.when)) continue;
    found.kind = TextKind::kMemo;
    found.file = file;
    found.key = entry.name;
    found.text = named;
    visit(found);
  }
}

// The bytes of the month files and of the memos with their names.
size_t BytesToSearch(const std::vector<platform::DirEntry>& months, const std::vector<platform::DirEntry>& memos) {
  size_t bytes = 0;
  int year = 0;
  int month = 0;
  for (const platform::DirEntry& entry : months)
    if (!entry.isDirectory && MonthOfFileName(entry.name, year, month) && entry.facts.size > 0)
      bytes += static_cast<size_t>(entry.facts.size);
  for (const platform::DirEntry& entry : memos)
    if (IsMemoFile(entry) && entry.facts.size >= 0)
      bytes += entry.name.size() + 2 + static_cast<size_t>(entry.facts.size);
  return bytes;
}

// The listed hits' month files are read once each while the hits of one
// month follow one another.
class HitReader {
 public:
  bool operator()(const search::Hit& hit, std::string& text) {
    text.clear();
    if (hit.kind == TextKind::kMemo) {
      int64_t when = 0;
      return ReadMemo(hit.key, text, when);
    }
    if (hit.kind != TextKind::kDiary) return false;
    int64_t month = hit.when / 100000000;
    if (!diary_ || month != month_) {
      diary_.emplace(static_cast<int>(month / 100), static_cast<int>(month % 100));
      month_ = month;
    }
    diary_->ReadDayText(text, static_cast<int>(hit.when / 1000000 % 100));
    return !text.empty();
  }

 private:
  std::optional<MonthDiary> diary_;
  int64_t month_ = 0;
};

}  // namespace

void Portal::VisitSearchTexts(const TextVisitor& visit) {
  const std::vector<platform::DirEntry>& months = dataFolder.Current();
  const std::vector<platform::DirEntry>& memos = memoFolder.Current();
  visit.Expect([&] { return BytesToSearch(months, memos); });
  VisitDiaryDays(months, visit);
  VisitToDoEntries(todo.Entries(), visit);
  VisitMemos(memos, visit);
}

search::TextReader Portal::SearchTextReader() { return HitReader(); }
