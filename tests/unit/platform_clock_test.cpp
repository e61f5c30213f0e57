// Time formatting in the classic locale and calendar normalisation.
#include <locale.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

std::tm Fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return t;
}

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value, 1);
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first, it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first);
      }
    }
    ::tzset();
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// ---------------------------------------------------------------- FormatTime

class PlatformClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* current = ::setlocale(LC_ALL, nullptr);
    savedLocale_ = current != nullptr ? current : "C";
  }
  void TearDown() override { ::setlocale(LC_ALL, savedLocale_.c_str()); }

  // Switches the process to a user locale with other month names, when
  // one is installed; the "C" names must come out either way.
  void UseForeignLocale() {
    env_.Set("LANG", "ja_JP.UTF-8");
    for (const char* name : {"ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
      env_.Set("LC_ALL", name);
      if (::setlocale(LC_ALL, "") != nullptr) return;
    }
  }

  std::string savedLocale_;
  EnvGuard env_;
};

TEST_F(PlatformClock, FormatTimeUsesEnglishNames) {
  UseForeignLocale();
  std::tm t = Fields(2024, 1, 5, 12, 34, 56);
  t.tm_wday = 5;  // Friday
  t.tm_yday = 4;
  EXPECT_EQ(platform::FormatTime("%a %b %d %B %H:%M:%S", t), "Fri Jan 05 January 12:34:56");
  EXPECT_EQ(platform::FormatTime("%A %p", t), "Friday PM");
  EXPECT_EQ(platform::FormatTime("%c", t), "Fri Jan  5 12:34:56 2024");
}

TEST_F(PlatformClock, FormatTimeAllMonthAndDayNames) {
  UseForeignLocale();
  const char* months[] = {"Jan January",   "Feb February", "Mar March",    "Apr April",
                          "May May",       "Jun June",     "Jul July",     "Aug August",
                          "Sep September", "Oct October",  "Nov November", "Dec December"};
  const char* days[] = {"Sun Sunday",   "Mon Monday", "Tue Tuesday", "Wed Wednesday",
                        "Thu Thursday", "Fri Friday", "Sat Saturday"};
  std::tm t = Fields(2024, 1, 1);
  for (int m = 0; m < 12; ++m) {
    t.tm_mon = m;
    EXPECT_EQ(platform::FormatTime("%b %B", t), months[m]);
  }
  for (int d = 0; d < 7; ++d) {
    t.tm_wday = d;
    EXPECT_EQ(platform::FormatTime("%a %A", t), days[d]);
  }
}

TEST_F(PlatformClock, FormatTimeTooLongGivesEmpty) {
  std::tm t = Fields(2024, 1, 5);
  EXPECT_EQ(platform::FormatTime(std::string(2000, 'x').c_str(), t), "");
  EXPECT_EQ(platform::FormatTime("", t), "");
  EXPECT_EQ(platform::FormatTime("%Y-%m-%d", t), "2024-01-05");
}

// ---------------------------------------------------------------- MakeLocal

struct NormaliseCase {
  const char* label;
  int year, month, day, hour;
  int wantYear, wantMonth, wantDay, wantHour, wantWeekday;
};

const NormaliseCase kNormalise[] = {
    {"January 32nd", 2024, 1, 32, 0, 2024, 2, 1, 0, 4},
    {"February 30th, leap year", 2024, 2, 30, 0, 2024, 3, 1, 0, 5},
    {"February 29th, common year", 2023, 2, 29, 0, 2023, 3, 1, 0, 3},
    {"February 29th, leap year", 2024, 2, 29, 0, 2024, 2, 29, 0, 4},
    {"December 32nd", 2023, 12, 32, 0, 2024, 1, 1, 0, 1},
    {"day 0", 2024, 3, 0, 0, 2024, 2, 29, 0, 4},
    {"month 13", 2023, 13, 1, 0, 2024, 1, 1, 0, 1},
    {"hour 24", 2024, 1, 31, 24, 2024, 2, 1, 0, 4},
};

TEST_F(PlatformClock, MakeLocalNormalisesFields) {
  env_.Set("TZ", "UTC0");
  ::tzset();
  for (const NormaliseCase& c : kNormalise) {
    std::tm t = Fields(c.year, c.month, c.day, c.hour);
    std::time_t when = platform::MakeLocal(t);
    ASSERT_NE(when, static_cast<std::time_t>(-1)) << c.label;
    EXPECT_EQ(t.tm_year + 1900, c.wantYear) << c.label;
    EXPECT_EQ(t.tm_mon + 1, c.wantMonth) << c.label;
    EXPECT_EQ(t.tm_mday, c.wantDay) << c.label;
    EXPECT_EQ(t.tm_hour, c.wantHour) << c.label;
    EXPECT_EQ(t.tm_wday, c.wantWeekday) << c.label;

    std::tm back{};
    ASSERT_TRUE(platform::ToLocalTime(when, back));
    EXPECT_EQ(back.tm_mday, c.wantDay) << c.label;
    EXPECT_EQ(back.tm_mon + 1, c.wantMonth) << c.label;
  }
}

TEST_F(PlatformClock, MakeLocalIsLocalTime) {
  const std::time_t feb1Utc = 1706745600;  // 2024-02-01 00:00:00 UTC
  env_.Set("TZ", "UTC0");
  ::tzset();
  std::tm t = Fields(2024, 1, 32);
  EXPECT_EQ(platform::MakeLocal(t), feb1Utc);

  env_.Set("TZ", "JST-9");
  ::tzset();
  t = Fields(2024, 1, 32);
  EXPECT_EQ(platform::MakeLocal(t), feb1Utc - 9 * 3600);
  EXPECT_EQ(t.tm_mon, 1);
  EXPECT_EQ(t.tm_mday, 1);

  std::tm utc{};
  ASSERT_TRUE(platform::ToUtcTime(feb1Utc - 9 * 3600, utc));
  EXPECT_EQ(utc.tm_mday, 31);
  EXPECT_EQ(utc.tm_hour, 15);
}

}  // namespace
