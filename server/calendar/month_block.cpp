// The month calendar block: one month in seven columns, each day linked to
// its entry page with its text as the tooltip.
#include <string_view>

#include "server/calendar/cale_system.h"
#include "server/calendar/local_date.h"
#include "server/calendar/month_diary.h"
#include "server/core/html_text.h"

namespace {

// Cell openings that follow "<td ". The today frame wins over the text frame, and an empty cell
// pads the row before the first day and after the last.
constexpr std::string_view kPlainCell = "align=\"center\">";
constexpr std::string_view kTodayCell =
    "align=\"center\" style=\"border-color: #FFFF88; border-style: solid; border-width: 1px; "
    "padding: 2px; margin: 0px;\">";
constexpr std::string_view kTextCell =
    "align=\"center\" style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">";
constexpr std::string_view kEmptyCell = "<td><br></td>";

// Links to the Cale change command for the given year and month; the callers have already carried
// the month across the year boundary.
void AppendMonthLink(std::string& out, const std::string& pageName, int year, int month,
                     std::string_view caption) {
  out.append("<a href=\"./").append(pageName).append("?system=Cale&mode=change&year=");
  out.append(std::to_string(year)).append("&month=").append(std::to_string(month));
  out.append("\">").append(caption).append("</a>");
}

// The day number in its colour, bold and emphasised when marked.
void AppendDayNumber(std::string& out, int day, int column, bool marked) {
  // Column 1 is Sunday and column 7 is Saturday, because LayoutOf counts columns from weekday 0
  // plus one.
  std::string number = std::to_string(day);
  if (column == 1) number = "<font color=\"red\">" + number + "</font>";
  if (column == 7) number = "<font color=\"blue\">" + number + "</font>";
  if (marked) number = "<b><em>" + number + "</em></b>";
  // The leading "\">" closes the title attribute that AppendDay leaves open, so this call must
  // come right after the tooltip text.
  out.append("\">").append(number).append("</a>\r\n");
}

// MONTH_SHOW1 frames a day that has text, MONTH_SHOW2 makes its number bold and emphasised, and a
// today cell keeps its own frame in either style.
void AppendDay(std::string& out, const std::string& pageName, int year, int month, int day,
               int column, MonthStyle style, bool isToday, const std::string& text) {
  bool hasText = !text.empty();
  out.append("<td ");
  if (isToday)
    out.append(kTodayCell);
  else if (style == MonthStyle::MONTH_SHOW1 && hasText)
    out.append(kTextCell);
  else
    out.append(kPlainCell);
  out.append("<a href=\"./").append(pageName).append("?system=Cale&mode=edit&view=2&year=");
  out.append(std::to_string(year)).append("&month=").append(std::to_string(month));
  out.append("&day=").append(std::to_string(day)).append("\" title=\"");
  AppendEntities(out, text);  // line ends stay inside the title
  AppendDayNumber(out, day, column, style == MonthStyle::MONTH_SHOW2 && hasText);
  out.append("</td>\r\n");
}

// The month that a pending choice names, else the current one.
std::optional<CalendarDate> ShownMonth(ShownDate& shown) {
  std::optional<CalendarDate> month;
  // The choice is used once: pending is cleared whether or not MakeDate succeeds. An
  // unrepresentable choice then shows the current month, as does no choice at all.
  if (shown.pending != 0) month = MakeDate(shown.year, shown.month, 1);
  shown.pending = 0;
  return month ? month : Today();
}

}  // namespace

std::optional<MonthLayout> LayoutOf(int year, int month) {
  std::optional<CalendarDate> first = MakeDate(year, month, 1);
  int length = MonthLength(year, month);
  if (!first || length == 0) return std::nullopt;
  MonthLayout layout;
  // Weekday 0 (Sunday) maps to column 1. For example, a month whose first day is a Wednesday
  // (weekday 3) starts in column 4, after three empty cells.
  layout.firstColumn = first->weekday + 1;
  layout.lastDay = length;
  return layout;
}

void CaleSystem::WriteMonthBlock(std::string& out, const std::string& pageName, MonthStyle style) {
  std::optional<CalendarDate> shown = ShownMonth(shownDate);
  if (!shown) return;
  const int year = shown->year;
  const int month = shown->month;
  std::optional<MonthLayout> layout = LayoutOf(year, month);
  if (!layout) return;
  // One read of the month file and one look at the clock serve every day.
  MonthDiary diary(year, month);
  const std::optional<CalendarDate> today = Today();
  // Packs year, month and day into one number, so a cached block goes stale when the day changes.
  // It is 0 when the clock cannot be read.
  const int todayNumber = today ? (today->year * 100 + today->month) * 100 + today->day : 0;
  // Each style keeps its own cached block, because their cells differ for the same month.
  WrittenMonth& written = written_[style == MonthStyle::MONTH_SHOW1 ? 0 : 1];
  // The cached HTML is reused only when the month, today, link target and month file content all
  // match what produced it.
  if (written.made && written.year == year && written.month == month && written.today == todayNumber &&
      written.pageName == pageName && written.diary == diary.Content()) {
    out.append(written.html);
    return;
  }
  const size_t start = out.size();

  out.append("\r\n<p><table border=0 width='100%' cellcpacing=0 cellpadding=2>\r\n");
  out.append("<tr><td align=\"left\">");
  // January steps back to December of the previous year, and December steps forward to January of
  // the next.
  if (month == 1)
    AppendMonthLink(out, pageName, year - 1, 12, "&lt;&lt;");
  else
    AppendMonthLink(out, pageName, year, month - 1, "&lt;&lt;");
  out.append("</td><td colspan=5 align=\"center\"><b>");
  out.append(std::to_string(year)).append(" 年  ").append(std::to_string(month)).append(" 月");
  out.append("</b></td><td align=\"right\">");
  if (month == 12)
    AppendMonthLink(out, pageName, year + 1, 1, "&gt;&gt;");
  else
    AppendMonthLink(out, pageName, year, month + 1, "&gt;&gt;");
  out.append("</td></tr>\r\n");
  out.append(
      "<tr><th><font color=\"red\">日</font></th><th>月</th><th>火</th><th>水</th><th>木</th>"
      "<th>金</th><th><font color=\"blue\">土</font></th></tr><tr>\r\n");

  int column = layout->firstColumn;
  for (int i = 1; i < column; ++i) out.append(kEmptyCell);
  for (int day = 1;; ++day) {
    std::string text;
    // A section without an end line can still leave lines in text, so text is cleared and such a
    // day shows no tooltip and no text marking.
    if (!diary.ReadDayText(text, day)) text.clear();
    AppendDay(out, pageName, year, month, day, column, style, IsSameDate(today, year, month, day), text);
    // The loop breaks before advancing, so column stays on the last day's cell. If that day falls
    // in column 5, two empty cells close the row.
    if (day == layout->lastDay) break;
    if (column == 7) {
      out.append("</tr><tr>\r\n");
      column = 1;
    } else {
      ++column;
    }
  }
  for (int i = column; i < 7; ++i) out.append(kEmptyCell);
  out.append("</tr></table></p>\r\n");

  written.made = true;
  written.year = year;
  written.month = month;
  written.today = todayNumber;
  written.pageName = pageName;
  written.diary = diary.Content();
  // Only the part appended by this call is cached; whatever out held before is not.
  written.html.assign(out, start, std::string::npos);
}
