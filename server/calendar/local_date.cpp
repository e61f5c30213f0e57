#include "server/calendar/local_date.h"

#include <cstdint>

#include "platform/clock.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (month 1-12), by whole 400-year eras.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The date of a count of days since 1970-01-01.
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::optional<std::time_t> MakeLocalTime(int year, int month, int day, int hour, int minute,
                                         int second) {
  // Numbers from requests are bounded before they get here, so the sums
  // below cannot overflow.
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  std::time_t time = platform::MakeLocal(fields);
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  int shownYear = fields.tm_year + 1900;
  if (shownYear < kFirstYear || shownYear > kLastYear) return std::nullopt;
  return time;
}

std::optional<CalendarDate> LocalDateOf(std::time_t time) {
  CalendarDate date;
  if (!platform::ToLocalTime(time, date.fields)) return std::nullopt;
  date.year = date.fields.tm_year + 1900;
  date.month = date.fields.tm_mon + 1;
  date.day = date.fields.tm_mday;
  date.weekday = date.fields.tm_wday;
  return date;
}

std::optional<CalendarDate> MakeDate(int year, int month, int day, int second) {
  // Counted on the calendar, not through the C library's local time,
  // which looks at the time zone file on the disk at every call (a page
  // shows dozens of dates). A date at 01:01 local time is that day in
  // every zone that has it.
  const int64_t months = static_cast<int64_t>(year) * 12 + (month - 1);
  const int64_t firstYear = FloorDiv(months, 12);
  const int firstMonth = static_cast<int>(months - firstYear * 12) + 1;
  const int64_t days = DaysFromCivil(firstYear, firstMonth, 1) + (day - 1);
  int64_t shownYear = 0;
  CalendarDate date;
  CivilFromDays(days, shownYear, date.month, date.day);
  if (shownYear < kFirstYear || shownYear > kLastYear) return std::nullopt;
  date.year = static_cast<int>(shownYear);
  date.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  date.fields.tm_year = date.year - 1900;
  date.fields.tm_mon = date.month - 1;
  date.fields.tm_mday = date.day;
  date.fields.tm_hour = 1;
  date.fields.tm_min = 1;
  date.fields.tm_sec = second;
  date.fields.tm_wday = date.weekday;
  date.fields.tm_yday = static_cast<int>(days - DaysFromCivil(shownYear, 1, 1));
  return date;
}

std::optional<CalendarDate> Today() { return LocalDateOf(platform::Now()); }

bool IsSameDate(const std::optional<CalendarDate>& date, int year, int month, int day) {
  return date && date->year == year && date->month == month && date->day == day;
}

bool IsToday(int year, int month, int day) { return IsSameDate(Today(), year, month, day); }

int MonthLength(int year, int month) {
  // Day 0 of the next month is this month's last day: one conversion
  // instead of trying 31 down to 28.
  std::optional<CalendarDate> last = MakeDate(year, month + 1, 0);
  return last ? last->day : 0;
}
