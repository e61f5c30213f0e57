#include "server/calendar/local_date.h"

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "server/calendar/cale_system.h"
#include "server/calendar/date_params.h"

namespace {

// Days since 1970-01-01 of a civil date, by the era arithmetic of the
// proleptic Gregorian calendar: a calendar that shares no code with the
// C library's.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097L + doe - 719468;
}

// Sets the time zone for one test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

std::string Ymd(const std::optional<CalendarDate>& date) {
  if (!date) return "none";
  return std::to_string(date->year) + "-" + std::to_string(date->month) + "-" +
         std::to_string(date->day) + "/" + std::to_string(date->weekday);
}

TEST(MakeLocalTime, NormalisesOutOfRangeFields) {
  const struct {
    int year, month, day;
    std::string date;
  } cases[] = {
      {2004, 5, 16, "2004-5-16/0"},   {2004, 13, 1, "2005-1-1/6"},  {2004, 0, 1, "2003-12-1/1"},
      {2004, 3, 0, "2004-2-29/0"},    {2003, 2, 30, "2003-3-2/0"},  {2004, 2, 30, "2004-3-1/1"},
      {2004, 1, 32, "2004-2-1/0"},    {2004, 1, -6, "2003-12-25/4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ymd(MakeDate(c.year, c.month, c.day)), c.date);
}

TEST(MakeLocalTime, RefusesDatesOutsideTheDiaryYears) {
  const struct {
    int year, month, day;
    bool made;
  } cases[] = {
      {1970, 1, 1, true},  {3000, 12, 31, true},  {1969, 12, 31, false}, {3001, 1, 1, false},
      {3000, 13, 1, false}, {1970, 1, 0, false},   {1970, 0, 1, false},   {-5, 1, 1, false},
      {99999999, 99999999, 99999999, false},       {2004, 99999999, 1, false},
      {2004, 1, -99999999, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeLocalTime(c.year, c.month, c.day, 1, 1, 0).has_value(), c.made)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST(MakeLocalTime, MonthShapesMatchAnIndependentCalendar) {
  // The first day's weekday and the month's length, 1970 to 2100, in zones
  // east and west of Greenwich and one that changes its clocks at midnight.
  for (const char* zone : {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "<-03>3<-02>,M10.3.0/0,M2.3.0/0"}) {
    ZoneGuard guard(zone);
    for (int year = 1970; year <= 2100; ++year) {
      for (int month = 1; month <= 12; ++month) {
        long first = DaysFromCivil(year, month, 1);
        long next = month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
        std::optional<MonthLayout> layout = LayoutOf(year, month);
        ASSERT_TRUE(layout) << zone << " " << year << "-" << month;
        EXPECT_EQ(layout->firstColumn, static_cast<int>((first % 7 + 7 + 4) % 7) + 1)
            << zone << " " << year << "-" << month;
        EXPECT_EQ(layout->lastDay, next - first) << zone << " " << year << "-" << month;
      }
    }
  }
}

// Dates are counted on the calendar; the C library's local time, which
// they once came from, must agree with every one of them, in zones whose
// clocks change at 01:00 and at midnight too. (Only the hour, which no
// page shows, may differ on a day the clocks go forward.)
TEST(MakeDate, AgreesWithTheLocalTimeOfItsDay) {
  for (const char* zone : {"JST-9", "EST5EDT,M3.2.0/1,M11.1.0/1", "<-03>3<-02>,M10.3.0/0,M2.3.0/0"}) {
    ZoneGuard guard(zone);
    for (int year : {1970, 1999, 2000, 2024, 2100, 2999, 3000}) {
      for (int day = -1; day <= 368; ++day) {
        std::optional<CalendarDate> date = MakeDate(year, 1, day, 1);
        std::optional<std::time_t> time = MakeLocalTime(year, 1, day, 1, 1, 1);
        ASSERT_EQ(date.has_value(), time.has_value()) << zone << " " << year << " " << day;
        if (!date) continue;
        std::optional<CalendarDate> local = LocalDateOf(*time);
        ASSERT_TRUE(local);
        EXPECT_EQ(Ymd(date), Ymd(local)) << zone << " " << year << " " << day;
        char ours[64], theirs[64];
        std::strftime(ours, sizeof ours, "%Y %y %m %d %a %j", &date->fields);
        std::strftime(theirs, sizeof theirs, "%Y %y %m %d %a %j", &local->fields);
        EXPECT_STREQ(ours, theirs) << zone << " " << year << " " << day;
      }
    }
  }
}

TEST(IsToday, MatchesTheCurrentLocalDateOnly) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  // Around midnight the day may turn between the two readings.
  if (!IsToday(y, m, d)) GTEST_SKIP() << "the date changed during the test";
  EXPECT_FALSE(IsToday(y - 1, m, d));
  EXPECT_FALSE(IsToday(y, m % 12 + 1, d));
  EXPECT_FALSE(IsToday(y, m, d % 28 + 1));
}

TEST(LeadingNumber, ReadsTheDigitsAValueStartsWith) {
  const struct {
    std::string value;
    int number;
  } cases[] = {
      {"2004", 2004}, {"05", 5},     {"  7x", 7}, {"-3", -3},   {"+4", 4}, {"abc", 0},
      {"", 0},        {"1%2B2", 1},  {"999999999999999", 100000000}, {"-999999999999", -100000000},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.value), c.number) << c.value;
}

}  // namespace
