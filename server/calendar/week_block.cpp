// The week view block: seven days from a chosen day or today, each with its
// whole text.
#include <string_view>
#include <vector>

#include "server/calendar/local_date.h"
#include "server/calendar/month_diary.h"
#include "server/calendar/week_system.h"
#include "server/core/html_text.h"

namespace {

constexpr int kDaysShown = 7;
// The row openings; a today row gets the yellow frame.
constexpr std::string_view kTodayCell =
    "<tr><td width='120pt' style=\"border-color: #FFFF88; border-style: solid; border-width: 1px; "
    "padding: 2px; margin: 0px;\">";
constexpr std::string_view kDayCell =
    "<tr><td width='120pt' style=\"border-style: solid; border-width: 1px; padding: 2px; margin: "
    "0px;\">";
// Closes the label cell and opens the cell that holds the text.
constexpr std::string_view kTextCell =
    "</td><td style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">\r\n";

struct WeekRow {
  int year = 0;
  int month = 0;
  int day = 0;
  std::string label;
};

// The seven rows from the start date; empty when a day cannot be
// represented.
std::optional<std::vector<WeekRow>> WeekRows(const CalendarDate& start) {
  // Any day that StepDate cannot represent drops the whole week, so the caller never shows a
  // partial week.
  std::vector<WeekRow> rows;
  for (int i = 0; i < kDaysShown; ++i) {
    WeekRow row;
    row.year = start.year;
    row.month = start.month;
    // The start day is at most 31, so the seventh row's day is at most 37. That lies at most one
    // month ahead, which is within the range StepDate handles.
    row.day = start.day + i;
    std::optional<std::string> label = StepDate(row.year, row.month, row.day);
    if (!label) return std::nullopt;
    row.label = std::move(*label);
    rows.push_back(std::move(row));
  }
  return rows;
}

void AppendWeekLink(std::string& out, const std::string& pageName, std::string_view vector,
                    const CalendarDate& start, std::string_view caption) {
  // Carries the week's start date and a direction word back to the Week change command.
  out.append("<a href=\"./").append(pageName).append("?system=Week&mode=change&vector=");
  out.append(vector).append("&year=").append(std::to_string(start.year));
  out.append("&month=").append(std::to_string(start.month));
  out.append("&day=").append(std::to_string(start.day));
  out.append("\">").append(caption).append("</a>");
}

// The month files of the week, each read once: a week spans one or two.
class WeekDiaries {
 public:
  std::string DayText(int year, int month, int day) {
    // Rows come in ascending date order, so a week that spans two months replaces the kept diary
    // once and reads each month file once.
    if (!diary_ || year != year_ || month != month_) {
      diary_.emplace(year, month);
      year_ = year;
      month_ = month;
    }
    std::string text;
    // The result is ignored, so a day without a section gives an empty text.
    diary_->ReadDayText(text, day);
    return text;
  }

 private:
  std::optional<MonthDiary> diary_;
  int year_ = 0;
  int month_ = 0;
};

void AppendRow(std::string& out, const std::string& pageName, const WeekRow& row, bool isToday,
               WeekDiaries& diaries) {
  out.append(isToday ? kTodayCell : kDayCell);
  out.append("<a href=\"./").append(pageName).append("?system=Week&mode=edit&year=");
  out.append(std::to_string(row.year)).append("&month=").append(std::to_string(row.month));
  out.append("&day=").append(std::to_string(row.day)).append("\">");
  out.append(row.label);
  out.append(kTextCell);
  // A section without end line shows what it holds.
  const size_t before = out.size();
  AppendTextHtml(out, diaries.DayText(row.year, row.month, row.day));
  // An empty day still gets a line break, so its cell keeps its height and border.
  if (out.size() == before) out.append("<br>");
  out.append("</td></tr>\r\n");
}

}  // namespace

void WeekSystem::WriteWeekBlock(std::string& out, const std::string& pageName) {
  // A chosen week whose days cannot all be represented gives way to the
  // current one.
  std::optional<CalendarDate> start;
  std::optional<std::vector<WeekRow>> rows;
  // A pending choice comes first. If it or any of its seven days cannot be represented, the block
  // starts from today instead.
  if (shownDate.pending != 0) start = MakeDate(shownDate.year, shownDate.month, shownDate.day);
  if (start) rows = WeekRows(*start);
  if (!rows) {
    start = Today();
    if (start) rows = WeekRows(*start);
  }
  // The choice is cleared even when nothing is shown, so the next block falls back to today.
  shownDate.pending = 0;
  // When even today's week cannot be built, out is left unchanged.
  if (!rows) return;

  out.append("\r\n<p><table border=0 width='100%' cellcpacing=0 cellpadding=2>\r\n");
  out.append("<tr><td align=\"left\">");
  AppendWeekLink(out, pageName, "back", *start, "&lt;&lt;");
  out.append("</td>");
  out.append("<td align=\"right\">");
  AppendWeekLink(out, pageName, "fwrd", *start, "&gt;&gt;");
  out.append(
      "</td></tr><tr><td colspan=2><table border=1 width='100%' cellcpacing=0 cellpadding=0>\r\n");
  WeekDiaries diaries;
  // Today is read once, so every row is compared against the same day.
  const std::optional<CalendarDate> today = Today();
  for (const WeekRow& row : *rows)
    AppendRow(out, pageName, row, IsSameDate(today, row.year, row.month, row.day), diaries);
  out.append("</table></td></tr></table></p>\r\n");
}
