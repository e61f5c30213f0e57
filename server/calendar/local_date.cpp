#include "server/calendar/local_date.h"

#include "platform/clock.h"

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
  std::optional<std::time_t> time = MakeLocalTime(year, month, day, 1, 1, second);
  if (!time) return std::nullopt;
  return LocalDateOf(*time);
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
