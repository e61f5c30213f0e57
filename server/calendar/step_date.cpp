/*
 * Moves a date whose day lies one month outside its month into the neighbouring month, normalises
 * it through MakeDate, and returns a week-row label. The caller's numbers change only on success.
 */
#include "platform/clock.h"
#include "server/calendar/local_date.h"
#include "server/calendar/week_system.h"

namespace {

// Each format closes the anchor the caller opened and colours Sunday red and Saturday blue.
const char* LabelFormat(int weekday) {
  if (weekday == 0) return "%y/%m/%d</a><font color=\"red\">(%a)</font>";
  if (weekday == 6) return "%y/%m/%d</a><font color=\"blue\">(%a)</font>";
  return "%y/%m/%d</a>(%a)";
}

}  // namespace

std::optional<std::string> StepDate(int& year, int& month, int& day) {
  int y = year;
  int m = month;
  int d = day;
  // Only days above 31 move forward by the current month's length. A day such as 31 in a 30-day
  // month is left to MakeDate, which carries it to the 1st of the next month.
  if (d > 31) {
    int length = MonthLength(y, m);
    if (length == 0) return std::nullopt;
    d -= length;
    if (m == 12) {
      m = 1;
      ++y;
    } else {
      ++m;
    }
  } else if (d < 1) {
    // For a day below 1 the previous month's length is added. For example, day 0 in March becomes
    // the last day of February.
    if (m == 1) {
      m = 12;
      --y;
    } else {
      --m;
    }
    int length = MonthLength(y, m);
    if (length == 0) return std::nullopt;
    d += length;
  }
  std::optional<CalendarDate> date = MakeDate(y, m, d);
  if (!date) return std::nullopt;
  year = date->year;
  month = date->month;
  day = date->day;
  return platform::FormatTime(LabelFormat(date->weekday), date->fields);
}
