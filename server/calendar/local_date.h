// Calendar dates as local time values: every date of the calendar is built
// at 01:01 local time, so a daylight saving change never moves it to
// another day.
#pragma once

#include <ctime>
#include <optional>

// Years the diary can hold; a date outside them is refused.
inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 3000;

struct CalendarDate {
  int year = 0;
  int month = 0;    // 1-12
  int day = 0;      // 1-31
  int weekday = 0;  // 0 = Sunday ... 6 = Saturday
  std::tm fields{}; // the broken-down local time, for formatting
};

// The local time of the given fields, out-of-range values carried into the
// next unit (month 13 is January of the next year, day 0 the last day of
// the previous month). Empty when the result falls outside the diary's
// years or cannot be made at all.
std::optional<std::time_t> MakeLocalTime(int year, int month, int day, int hour, int minute,
                                         int second);

// The local date of a time value; empty when it cannot be converted.
std::optional<CalendarDate> LocalDateOf(std::time_t time);

// MakeLocalTime at 01:01 taken apart again: the normalised date.
std::optional<CalendarDate> MakeDate(int year, int month, int day, int second = 0);

// True when the numbers are today's local year, month and day.
bool IsToday(int year, int month, int day);
// The same against a today taken once, for a block that asks for each of
// its days.
bool IsSameDate(const std::optional<CalendarDate>& date, int year, int month, int day);

// The length of the month (month may be out of range and is carried into
// the year); 0 when the month cannot be represented.
int MonthLength(int year, int month);

// The current local date.
std::optional<CalendarDate> Today();
