/*
 * Tests the diary's week view: StepDate, which turns a year, month and out-of-range day into a
 * real date and its label, and the HTML block that WeekSystem writes for seven days. Head, Row and
 * kTail rebuild the expected markup piece by piece, so each test compares exact bytes. The fixture
 * sets shownDate with pending set to 1 and then calls WriteWeekBlock, which clears pending. A call
 * without pending starts the week today. Diary text comes from monthly log files written into a
 * portal folder.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <tuple>

#include "support/portal_folder.h"
#include "server/calendar/week_system.h"

namespace {

// Differs from kTodayRow only by the #FFFF88 border colour, which marks today's row.
constexpr char kPlainRow[] =
    "<tr><td width='120pt' style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">";
constexpr char kTodayRow[] =
    "<tr><td width='120pt' style=\"border-color: #FFFF88; border-style: solid; border-width: 1px; "
    "padding: 2px; margin: 0px;\">";
constexpr char kTextCell[] =
    "</td><td style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">\r\n";

// The label closes the edit link itself, and the numbers are unpadded, so day 2 of February gives
// month=2&day=2. The html argument defaults to "<br>", which is the cell of a day with no entry.
std::string Row(int y, int m, int d, const std::string& label, const std::string& html = "<br>",
                const char* head = kPlainRow) {
  return std::string(head) + "<a href=\"./w.html?system=Week&mode=edit&year=" + std::to_string(y) +
         "&month=" + std::to_string(m) + "&day=" + std::to_string(d) + "\">" + label + kTextCell +
         html + "</td></tr>\r\n";
}

// Both arrows carry the first date shown; only the vector differs, back or fwrd.
std::string Head(int y, int m, int d) {
  std::string date = "&year=" + std::to_string(y) + "&month=" + std::to_string(m) + "&day=" + std::to_string(d);
  return "\r\n<p><table border=0 width='100%' cellcpacing=0 cellpadding=2>\r\n<tr><td align=\"left\">"
         "<a href=\"./w.html?system=Week&mode=change&vector=back" + date +
         "\">&lt;&lt;</a></td><td align=\"right\"><a href=\"./w.html?system=Week&mode=change&vector=fwrd" +
         date + "\">&gt;&gt;</a></td></tr><tr><td colspan=2><table border=1 width='100%' cellcpacing=0 "
         "cellpadding=0>\r\n";
}

// Closes the day table, the outer cell, the outer table and the paragraph opened by Head.
constexpr char kTail[] = "</table></td></tr></table></p>\r\n";

// Days outside the month are counted from its start, so day 0 is the last day of the previous
// month. For example, 2004-3-(-6) is 29 February minus six, which gives 23 February. Labels use
// two-digit years, with Saturday in blue and Sunday in red.
TEST(StepDate, BringsDaysToRealDatesWithTheirLabels) {
  const struct {
    int year, month, day;
    int y, m, d;
    std::string label;
  } cases[] = {
      {2004, 5, 16, 2004, 5, 16, "04/05/16</a><font color=\"red\">(Sun)</font>"},
      {2004, 5, 15, 2004, 5, 15, "04/05/15</a><font color=\"blue\">(Sat)</font>"},
      {2004, 5, 17, 2004, 5, 17, "04/05/17</a>(Mon)"},
      {2004, 3, -6, 2004, 2, 23, "04/02/23</a>(Mon)"},     // 1 March of a leap year, back
      {2003, 3, -6, 2003, 2, 22, "03/02/22</a><font color=\"blue\">(Sat)</font>"},
      {2004, 12, 34, 2005, 1, 3, "05/01/03</a>(Mon)"},     // 27 December, forward
      {2004, 1, 37, 2004, 2, 6, "04/02/06</a>(Fri)"},      // 30 January, forward
      {2004, 1, -3, 2003, 12, 28, "03/12/28</a><font color=\"red\">(Sun)</font>"},
      {2004, 2, 31, 2004, 3, 2, "04/03/02</a>(Tue)"},      // beyond the month: carried over
      {2004, 4, 38, 2004, 5, 8, "04/05/08</a><font color=\"blue\">(Sat)</font>"},
      {2004, 13, 5, 2005, 1, 5, "05/01/05</a>(Wed)"},
  };
  for (const auto& c : cases) {
    int y = c.year, m = c.month, d = c.day;
    // StepDate rewrites y, m and d in place and returns the label only on success.
    std::optional<std::string> label = StepDate(y, m, d);
    ASSERT_TRUE(label) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(*label, c.label);
    // Packing the date into one number reports a wrong year, month or day in a single failure.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.label;
  }
}

TEST(StepDate, RefusesDatesOutsideTheDiaryYearsAndKeepsTheNumbers) {
  // Each case falls outside 1970 through 3000, such as 1970-1-(-6), which is 26 December 1969, or
  // overflows the day count.
  for (auto [year, month, day] : {std::tuple{1970, 1, -6}, {3000, 12, 38}, {3001, 1, 1}, {2004, 1, 99999999}}) {
    int y = year, m = month, d = day;
    EXPECT_FALSE(StepDate(y, m, d)) << year << "-" << month << "-" << day;
    EXPECT_EQ(std::tuple(y, m, d), std::tuple(year, month, day));
  }
}

class WeekBlockTest : public ::testing::Test {
 protected:
  // Setting pending makes WriteWeekBlock show this date instead of today's week.
  std::string Block(int year, int month, int day) {
    week.shownDate.pending = 1;
    week.shownDate.year = year;
    week.shownDate.month = month;
    week.shownDate.day = day;
    std::string out;
    week.WriteWeekBlock(out, "w.html");
    return out;
  }
  // Declared before week, so the folder is built first and destroyed last.
  qbtest::PortalFolder folder;
  WeekSystem week;
};

TEST_F(WeekBlockTest, WeekAcrossTheEndOfJanuary) {
  // Entries are marked ###DD### and end at <--EOM-->. Day 29's empty entry shows "<br>", the same
  // as a day with no entry. The link text stops before "(".
  folder.Write("QuintabelleData/200401.log",
               "\r\n###30###\r\nsee http://example.com/a(b)\r\n<--EOM-->\r\n###29###\r\n<--EOM-->");
  // The last entry has no end mark, yet it is read to the end of the file. Spaces become &nbsp;,
  // and < & " are escaped.
  folder.Write("QuintabelleData/200402.log", "\r\n###02###\r\n1 < 2\r\n& \"x\"\r\nno end");
  std::string expected = Head(2004, 1, 28) + Row(2004, 1, 28, "04/01/28</a>(Wed)") +
                         Row(2004, 1, 29, "04/01/29</a>(Thu)") +
                         Row(2004, 1, 30, "04/01/30</a>(Fri)",
                             "see&nbsp;<a href=\"http://example.com/a\" target=\"_blank\">"
                             "http://example.com/a</a>(b)") +
                         Row(2004, 1, 31, "04/01/31</a><font color=\"blue\">(Sat)</font>") +
                         Row(2004, 2, 1, "04/02/01</a><font color=\"red\">(Sun)</font>") +
                         Row(2004, 2, 2, "04/02/02</a>(Mon)",
                             "1&nbsp;&lt;&nbsp;2<br>&amp;&nbsp;&quot;x&quot;<br>no&nbsp;end<br>") +
                         Row(2004, 2, 3, "04/02/03</a>(Tue)") + kTail;
  // The week starting 28 January runs into February, so both months' logs are read.
  EXPECT_EQ(Block(2004, 1, 28), expected);
  EXPECT_EQ(week.shownDate.pending, 0);
}

TEST_F(WeekBlockTest, WeekAcrossTheEndOfTheYear) {
  std::string block = Block(2004, 12, 29);
  EXPECT_EQ(block.substr(0, Head(2004, 12, 29).size()), Head(2004, 12, 29));
  EXPECT_NE(block.find(Row(2004, 12, 31, "04/12/31</a>(Fri)")), std::string::npos);
  EXPECT_NE(block.find(Row(2005, 1, 1, "05/01/01</a><font color=\"blue\">(Sat)</font>")), std::string::npos);
  EXPECT_NE(block.find(Row(2005, 1, 4, "05/01/04</a>(Tue)") + kTail), std::string::npos);
}

TEST_F(WeekBlockTest, TodayIsFramedAndAFreeBlockStartsToday) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  char label[64];
  std::strftime(label, sizeof label,
                local.tm_wday == 0   ? "%y/%m/%d</a><font color=\"red\">(Sun)</font>"
                : local.tm_wday == 6 ? "%y/%m/%d</a><font color=\"blue\">(Sat)</font>"
                                     : "%y/%m/%d</a>",
                &local);
  std::string expectedLabel = label;
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  if (local.tm_wday != 0 && local.tm_wday != 6) expectedLabel += std::string("(") + kDays[local.tm_wday] + ")";
  std::string free;
  week.WriteWeekBlock(free, "w.html");
  // The block and the expected label come from two clock readings, so a change of day between them
  // skips the test.
  if (!IsToday(y, m, d)) GTEST_SKIP() << "the date changed during the test";
  std::string today = Row(y, m, d, expectedLabel, "<br>", kTodayRow);
  // In a free block, today's row comes right after the head.
  EXPECT_EQ(free.substr(Head(y, m, d).size(), today.size()), today);
  EXPECT_EQ(free.substr(0, Head(y, m, d).size()), Head(y, m, d));
  // Shown as the last row of a chosen week, still framed.
  std::optional<CalendarDate> start = MakeDate(y, m, d - 6);
  ASSERT_TRUE(start);
  std::string chosen = Block(start->year, start->month, start->day);
  EXPECT_NE(chosen.find(today + kTail), std::string::npos);
}

TEST_F(WeekBlockTest, UnrepresentableWeekShowsTheCurrentWeek) {
  std::string current;
  week.WriteWeekBlock(current, "w.html");
  // Each start date is refused by the date stepping, so the block falls back to the current week.
  for (auto [y, m, d] : {std::tuple{3000, 12, 26}, {1969, 12, 30}, {2004, 99999999, 1}}) {
    EXPECT_EQ(Block(y, m, d), current) << y << "-" << m << "-" << d;
    EXPECT_EQ(week.shownDate.pending, 0);
  }
  // 3000-12-25 is the last week that ends inside the accepted years, and it still renders.
  EXPECT_NE(Block(3000, 12, 25).find("00/12/31"), std::string::npos);
}

}  // namespace
