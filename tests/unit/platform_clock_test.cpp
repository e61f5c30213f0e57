// Time formatting in the classic locale and calendar normalisation.
#include <ftw.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

// Converts calendar numbers to tm's 1900-based year and 0-based month, so Fields(2024, 1, 5) gives
// tm_year 124, tm_mon 0, tm_mday 5; nothing is range-checked, which lets the normalisation cases
// pass day 32 or month 13.
std::tm Fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets the conversion decide whether daylight saving applies instead of forcing it on or off.
  t.tm_isdst = -1;
  return t;
}

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
 public:
  // The earlier value, or its absence, is recorded before overwriting; a name set twice is
  // recorded twice, and the reverse walk in the destructor restores the first saved value last.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value, 1);
  }
  // Restores in reverse order of Set, then calls tzset so a changed TZ no longer affects later
  // tests in the same process.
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

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // A non-zero return stops the nftw walk and is passed back as its result.
  return ::remove(path);
}

class PlatformClock : public ::testing::Test {
 protected:
  // When no Japanese locale is installed, one is compiled into a temporary
  // folder (if the system can), so that the user's locale really differs
  // from "C" while the names are checked.
  static void SetUpTestSuite() {
    // A locale the system already has is used as it is, and localeDir_ stays empty.
    if (locale_t installed = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", nullptr)) {
      ::freelocale(installed);
      return;
    }
    // Without localedef or a temporary folder the suite checks the "C" names only;
    // UseForeignLocale then returns false.
    if (::access("/usr/bin/localedef", X_OK) != 0) return;
    // mkdtemp replaces the six X characters in place, so pattern holds the created folder's path
    // afterwards.
    char pattern[] = "/tmp/qb_locale_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    localeDir_ = pattern;
    std::string command = "/usr/bin/localedef -i ja_JP -f UTF-8 " + localeDir_ +
                          "/ja_JP.UTF-8 >/dev/null 2>&1";
    // A failed build removes the half-made folder and clears localeDir_, so LOCPATH never points
    // at it.
    if (std::system(command.c_str()) != 0) {
      TearDownTestSuite();
    }
  }
  static void TearDownTestSuite() {
    // FTW_DEPTH visits contents before their folder, so each folder is empty when remove reaches
    // it; FTW_PHYS keeps the walk from following symbolic links.
    if (!localeDir_.empty()) ::nftw(localeDir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    localeDir_.clear();
  }

  // A null name only queries the current locale; saving it keeps a Japanese locale from leaking
  // into the next test.
  void SetUp() override {
    const char* current = ::setlocale(LC_ALL, nullptr);
    savedLocale_ = current != nullptr ? current : "C";
  }
  void TearDown() override { ::setlocale(LC_ALL, savedLocale_.c_str()); }

  // Switches the process to the user's Japanese locale, when there is one;
  // the "C" names must come out either way. True when it took effect.
  bool UseForeignLocale() {
    // LOCPATH is set only when the suite compiled its own locale, so the C library looks for it in
    // the temporary folder.
    if (!localeDir_.empty()) env_.Set("LOCPATH", localeDir_.c_str());
    env_.Set("LANG", "ja_JP.UTF-8");
    env_.Set("LC_ALL", "ja_JP.UTF-8");
    // The empty name reads LC_ALL and LANG from the environment just set; nullptr means the locale
    // is unavailable.
    if (::setlocale(LC_ALL, "") == nullptr) return false;
    // The plain library call now gives other names, so the check means something.
    std::tm t{};
    char buffer[64];
    // A zeroed tm has tm_mon 0, so "%B" gives "January" under "C"; under Japanese it must differ.
    size_t n = std::strftime(buffer, sizeof buffer, "%B", &t);
    EXPECT_NE(std::string(buffer, n), "January");
    return true;
  }

  static std::string localeDir_;
  std::string savedLocale_;
  // Destroyed after TearDown has restored the locale, so the environment is put back last.
  EnvGuard env_;
};

std::string PlatformClock::localeDir_;

TEST_F(PlatformClock, FormatTimeUsesEnglishNames) {
  SCOPED_TRACE(UseForeignLocale() ? "user locale ja_JP.UTF-8" : "no foreign locale: C only");
  std::tm t = Fields(2024, 1, 5, 12, 34, 56);
  // Set by hand because Fields leaves them zero and FormatTime receives t unnormalised; 5 January
  // 2024 is a Friday, day 4 counting from 0.
  t.tm_wday = 5;  // Friday
  t.tm_yday = 4;
  EXPECT_EQ(platform::FormatTime("%a %b %d %B %H:%M:%S", t), "Fri Jan 05 January 12:34:56");
  EXPECT_EQ(platform::FormatTime("%A %p", t), "Friday PM");
  // The classic "%c" pads the day with a space, hence "Jan  5".
  EXPECT_EQ(platform::FormatTime("%c", t), "Fri Jan  5 12:34:56 2024");
}

TEST_F(PlatformClock, FormatTimeAllMonthAndDayNames) {
  SCOPED_TRACE(UseForeignLocale() ? "user locale ja_JP.UTF-8" : "no foreign locale: C only");
  const char* months[] = {"Jan January",   "Feb February", "Mar March",    "Apr April",
                          "May May",       "Jun June",     "Jul July",     "Aug August",
                          "Sep September", "Oct October",  "Nov November", "Dec December"};
  const char* days[] = {"Sun Sunday",   "Mon Monday", "Tue Tuesday", "Wed Wednesday",
                        "Thu Thursday", "Fri Friday", "Sat Saturday"};
  // Only tm_mon and tm_wday change in the loops, so each name pair is checked without needing a
  // real date.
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
  // An over-long result gives "" rather than a truncated string, and an empty format gives "" too.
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

// Weekdays count from Sunday as 0: 1 February 2024 is a Thursday, 4; "day 0" of March 2024 steps
// back to 29 February because 2024 is a leap year.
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
  // UTC0 has no offset and no daylight saving, so hour 24 rolls exactly one day.
  env_.Set("TZ", "UTC0");
  ::tzset();
  for (const NormaliseCase& c : kNormalise) {
    std::tm t = Fields(c.year, c.month, c.day, c.hour);
    // MakeLocal rewrites t with the normalised fields, which the checks below read.
    std::time_t when = platform::MakeLocal(t);
    ASSERT_NE(when, static_cast<std::time_t>(-1)) << c.label;
    EXPECT_EQ(t.tm_year + 1900, c.wantYear) << c.label;
    EXPECT_EQ(t.tm_mon + 1, c.wantMonth) << c.label;
    EXPECT_EQ(t.tm_mday, c.wantDay) << c.label;
    EXPECT_EQ(t.tm_hour, c.wantHour) << c.label;
    EXPECT_EQ(t.tm_wday, c.wantWeekday) << c.label;

    // Converting back checks that the time value itself, not only the rewritten fields, lands on
    // the normalised date.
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

  // In a POSIX TZ the sign is inverted: JST-9 is nine hours east of UTC, so local midnight on 1
  // February is 15:00 on 31 January UTC, 32400 seconds earlier.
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

namespace {

// The HTTP date is built by hand; it must read exactly as the classic
// strftime pattern would, for every weekday, month and day width.
TEST(PlatformClockDate, FormatUtcDateMatchesTheClassicPattern) {
  // The 133337-second step is not a whole number of days, so time of day, weekday and day width
  // drift across the roughly 30768 samples; 4102444800 is 1 January 2100 UTC.
  for (std::time_t t = 0; t < 4102444800; t += 133337) {  // 1970 to 2100
    std::tm utc;
    ASSERT_TRUE(platform::ToUtcTime(t, utc));
    ASSERT_EQ(platform::FormatUtcDate(utc), platform::FormatTime("%a, %d %b %Y %H:%M:%S", utc)) << t;
  }
}

}  // namespace
