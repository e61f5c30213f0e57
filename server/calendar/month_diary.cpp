#include "server/calendar/month_diary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "server/calendar/local_date.h"
#include "server/core/comment_text.h"
#include "server/core/data_paths.h"
#include "server/core/fresh_file.h"
#include "server/core/page_scope.h"

namespace {

// Lines of a text file: LF or CR LF ends a line and is not part of it.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // The next line; false when the text is used up. With finalEmpty, a text
  // that is empty or ends in a line end yields one last empty line, as a
  // reader that tests for the end only after each read sees it.
  bool Next(std::string_view& line, bool finalEmpty = false) {
    if (pos_ > text_.size()) return false;
    if (pos_ == text_.size() && !finalEmpty) return false;
    size_t lf = text_.find('\n', pos_);
    size_t end = lf == std::string_view::npos ? text_.size() : lf;
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = lf == std::string_view::npos ? text_.size() + 1 : lf + 1;
    return true;
  }

  // Where the next line starts.
  size_t Position() const { return pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The day of a header line "###DD###" with two digits, else -1.
int HeaderDay(std::string_view line) {
  if (line.size() != 8 || line.substr(0, 3) != "###" || line.substr(5) != "###") return -1;
  if (line[3] < '0' || line[3] > '9' || line[4] < '0' || line[4] > '9') return -1;
  return (line[3] - '0') * 10 + (line[4] - '0');
}

// A typed line that reads like a header or the end line: it would open
// another day's section or end this one when the file is read.
bool IsDiaryMarkLine(std::string_view line) { return HeaderDay(line) >= 0 || IsEndMarkLine(line); }

// A month file that pages showed lately, kept between pages.
struct KeptMonth {
  int year = 0;
  int month = 0;
  uint64_t page = 0;  // the page that last looked at the file
  uint64_t used = 0;  // when a page last asked for the month
  FreshFile file;
};

// The content of the month file. Pages keep the months they show (the
// calendars' and the week's, a few at most) and read one again only when
// it changed; the blocks of one page look at the file once. Other readers
// read the file.
void ReadMonthFile(int year, int month, std::string& content) {
  const uint64_t page = PageScope::Current();
  if (page == 0) {
    if (!platform::ReadWholeFile(MonthFileName(year, month), content)) content.clear();
    return;
  }
  static std::array<KeptMonth, 4> kept;
  static uint64_t uses = 0;
  KeptMonth* slot = nullptr;
  for (KeptMonth& known : kept)
    if (known.used != 0 && known.year == year && known.month == month) slot = &known;
  if (slot == nullptr) {
    slot = &kept[0];
    for (KeptMonth& known : kept)
      if (known.used < slot->used) slot = &known;
    *slot = KeptMonth{};
    slot->year = year;
    slot->month = month;
  }
  slot->used = ++uses;
  if (slot->page == page) {
    content = slot->file.Kept();
    return;
  }
  slot->page = page;
  content = slot->file.Content(MonthFileName(year, month));
}

std::string HeaderLine(int day) {
  char header[32];
  std::snprintf(header, sizeof header, "###%.2d###", day);
  return header;
}

}  // namespace

std::string MonthFileName(int year, int month) {
  char name[64];
  std::snprintf(name, sizeof name, "%s/%d%.2d.log", kDataFolder, year, month);
  return name;
}

MonthDiary::MonthDiary(int year, int month) {
  ReadMonthFile(year, month, content_);
  // One pass notes where the first header of every day ends, so a block
  // asking for each day in turn does not read the file from its start
  // each time.
  sectionStart_.fill(std::string::npos);
  Lines lines(content_);
  std::string_view line;
  while (lines.Next(line)) {
    int day = HeaderDay(line);
    if (day >= 0 && sectionStart_[day] == std::string::npos) sectionStart_[day] = lines.Position();
  }
}

size_t MonthDiary::SectionStart(int day) const {
  if (day >= 0 && day < static_cast<int>(sectionStart_.size())) return sectionStart_[day];
  // Other numbers make headers of other lengths; they are looked for.
  const std::string header = HeaderLine(day);
  Lines lines(content_);
  std::string_view line;
  while (lines.Next(line))
    if (line == header) return lines.Position();
  return std::string::npos;
}

bool MonthDiary::ReadDayText(std::string& text, int day) const {
  size_t start = SectionStart(day);
  if (start == std::string::npos) return false;
  Lines lines(std::string_view(content_).substr(std::min(start, content_.size())));
  std::string_view line;
  std::string gathered;
  while (lines.Next(line)) {
    if (line == kEndMark) {
      if (!gathered.empty()) gathered.resize(gathered.size() - 2);
      text += gathered;
      return true;
    }
    gathered.append(line).append("\r\n");
  }
  text += gathered;
  return false;
}

bool ReadDayText(std::string& text, int year, int month, int day) {
  return MonthDiary(year, month).ReadDayText(text, day);
}

std::string WithDaySaved(std::string_view old, int day, std::string_view decodedText) {
  const std::string header = HeaderLine(day);
  std::string out;
  out.reserve(old.size() + decodedText.size() + 32);
  Lines lines(old);
  std::string_view line;
  while (lines.Next(line, true)) {
    if (line != header) {
      out.append(line).append("\r\n");
      continue;
    }
    // Every section of the day goes, wherever it stands.
    while (lines.Next(line, true) && line != kEndMark) {
    }
  }
  out.append(header).append("\r\n");
  out.append(decodedText);
  out.append("\r\n").append(kEndMark);
  return out;
}

std::string DecodeDayText(std::string_view value) { return DecodeStoredText(value, IsDiaryMarkLine); }

bool SaveDayText(std::time_t time, std::string_view value) {
  std::optional<CalendarDate> date = LocalDateOf(time);
  if (!date) return false;
  std::string path = MonthFileName(date->year, date->month);
  std::string old;
  // A month file that is there but cannot be read is left alone rather
  // than replaced by one that would lack its other days.
  if (platform::Exists(path) && !platform::ReadWholeFile(path, old)) return false;
  return platform::WriteFileAtomic(path, WithDaySaved(old, date->day, DecodeDayText(value)));
}
