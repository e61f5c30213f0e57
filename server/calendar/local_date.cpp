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

bool IsToday(int year, int month, int day) {
  std::optional<CalendarDate> today = Today();
  return today && today->year == year && today->month == month && today->day == day;
}

int MonthLength(int year, int month) {
  for (int day = 31; day >= 28; --day) {
    std::optional<CalendarDate> date = MakeDate(year, month, day);
    if (date && date->day == day) return day;
  }
  return 0;
}
