/*
 * Checks CaleSystem's month table against HTML built by local helpers. Head makes the title row
 * with links to the previous and next months and then the weekday row. Day makes one date cell,
 * and kEmpty a blank one. The fixture chooses a month through shownDate, writes day sections into
 * that month's log in the data folder, and compares WriteMonthBlock's output in both styles. Style
 * 1 frames a day with text, style 2 puts its number in bold instead, and today is framed in a
 * colour in both.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/portal_folder.h"
#include "server/calendar/cale_system.h"

namespace {

// The endings of a cell's opening tag: plain, today, and framed for a day with text in style 1.
constexpr char kPlain[] = "align=\"center\">";
constexpr char kToday[] =
    "align=\"center\" style=\"border-color: #FFFF88; border-style: solid; border-width: 1px; "
    "padding: 2px; margin: 0px;\">";
constexpr char kFramed[] =
    "align=\"center\" style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">";
// Fills the columns before the 1st and after the last day.
constexpr char kEmpty[] = "<td><br></td>";
constexpr char kWeekdays[] =
    "<tr><th><font color=\"red\">日</font></th><th>月</th><th>火</th><th>水</th><th>木</th>"
    "<th>金</th><th><font color=\"blue\">土</font></th></tr><tr>\r\n";

// py/pm and ny/nm are the months the << and >> links ask for; 2004-12 links to 2004-11 and 2005-1.
// The weekday row ends by opening the first week's row.
std::string Head(int y, int m, int py, int pm, int ny, int nm) {
  std::string link = "<a href=\"./p.html?system=Cale&mode=change&year=";
  return "\r\n<p><table border=0 width='100%' cellcpacing=0 cellpadding=2>\r\n<tr><td align=\"left\">" +
         link + std::to_string(py) + "&month=" + std::to_string(pm) +
         "\">&lt;&lt;</a></td><td colspan=5 align=\"center\"><b>" + std::to_string(y) + " 年  " +
         std::to_string(m) + " 月</b></td><td align=\"right\">" + link + std::to_string(ny) +
         "&month=" + std::to_string(nm) + "\">&gt;&gt;</a></td></tr>\r\n" + kWeekdays;
}

// Column 1 is Sunday, in red, and column 7 Saturday, in blue. marked wraps the coloured number in
// bold emphasis, and title carries the escaped day text.
std::string Day(int y, int m, int d, int column, const char* attributes = kPlain,
                const std::string& title = "", bool marked = false) {
  std::string number = std::to_string(d);
  if (column == 1) number = "<font color=\"red\">" + number + "</font>";
  if (column == 7) number = "<font color=\"blue\">" + number + "</font>";
  if (marked) number = "<b><em>" + number + "</em></b>";
  return std::string("<td ") + attributes + "<a href=\"./p.html?system=Cale&mode=edit&view=2&year=" +
         std::to_string(y) + "&month=" + std::to_string(m) + "&day=" + std::to_string(d) +
         "\" title=\"" + title + "\">" + number + "</a>\r\n</td>\r\n";
}

class MonthBlockTest : public ::testing::Test {
 protected:
  std::string Block(int year, int month, MonthStyle style) {
    // The block clears pending once it has shown the chosen month, so every call sets it again.
    cale.shownDate.pending = 1;
    cale.shownDate.year = year;
    cale.shownDate.month = month;
    cale.shownDate.day = 1;
    std::string out;
    cale.WriteMonthBlock(out, "p.html", style);
    return out;
  }
  // Appends one section to the month's log: a "###DD###" header with a two-digit day (3 gives
  // "###03###"), the text and an end line. A new file starts with a CRLF, and sections from
  // several calls add up.
  void SaveText(int day, const std::string& text) {
    std::string content = folder.Has(file_) ? folder.Read(file_) : "\r\n";
    folder.Write(file_, content + "###" + (day < 10 ? "0" : "") + std::to_string(day) + "###\r\n" +
                            text + "\r\n<--EOM-->\r\n");
  }
  // The log is named by year × 100 + month, so 2004-5 gives 200405.log.
  void UseMonth(int year, int month) { file_ = "QuintabelleData/" + std::to_string(year * 100 + month) + ".log"; }

  qbtest::PortalFolder folder;
  CaleSystem cale;
  std::string file_ = "QuintabelleData/201502.log";
};

// Checks the helper itself, so a mismatch further down points at the block and not at Day.
TEST(DayCellHelper, MatchesTheLiteralCell) {
  EXPECT_EQ(Day(2004, 5, 16, 1, kFramed, "x", true),
            "<td align=\"center\" style=\"border-style: solid; border-width: 1px; padding: 2px; "
            "margin: 0px;\"><a href=\"./p.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=16\" "
            "title=\"x\"><b><em><font color=\"red\">16</font></em></b></a>\r\n</td>\r\n");
}

TEST_F(MonthBlockTest, MonthFromSundayToSaturdayHasNoEmptyCells) {
  // February 2015: the 1st is a Sunday, the 28th a Saturday.
  SaveText(14, "a<b & \"c\"");
  SaveText(3, "plain");
  for (MonthStyle style : {MonthStyle::MONTH_SHOW1, MonthStyle::MONTH_SHOW2}) {
    bool two = style == MonthStyle::MONTH_SHOW2;
    std::string expected = Head(2015, 2, 2015, 1, 2015, 3);
    for (int d = 1; d <= 28; ++d) {
      // With the 1st on a Sunday the column is (d - 1) % 7 + 1, so day 14 falls in column 7.
      int column = (d - 1) % 7 + 1;
      if (d == 14)
        expected += Day(2015, 2, d, column, two ? kPlain : kFramed,
                        "a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;", two);
      else if (d == 3)
        expected += Day(2015, 2, d, column, two ? kPlain : kFramed, "plain", two);
      else
        expected += Day(2015, 2, d, column);
      // A row is closed after every Saturday but the 28th, because the block closes the final row
      // itself.
      if (column == 7 && d != 28) expected += "</tr><tr>\r\n";
    }
    expected += "</tr></table></p>\r\n";
    EXPECT_EQ(Block(2015, 2, style), expected);
    const std::string tail = "</a>\r\n</td>\r\n</tr></table></p>\r\n";
    EXPECT_EQ(expected.substr(expected.size() - tail.size()), tail);
  }
}

TEST_F(MonthBlockTest, MonthFromSaturdayHasSixLeadingCells) {
  // May 2004: the 1st is a Saturday, the 31st a Monday.
  UseMonth(2004, 5);
  SaveText(16, "line 1\r\nline 2");
  std::string expected = Head(2004, 5, 2004, 4, 2004, 6);
  // Six empty cells put the 1st in column 7.
  for (int i = 0; i < 6; ++i) expected += kEmpty;
  expected += Day(2004, 5, 1, 7) + "</tr><tr>\r\n";
  for (int d = 2; d <= 31; ++d) {
    // From the 2nd on, the column is (d - 2) % 7 + 1; day 16 lands in column 1.
    int column = (d - 2) % 7 + 1;
    // Line breaks in the text stay CRLF inside the title; only the blanks become &nbsp;.
    expected += d == 16 ? Day(2004, 5, d, column, kFramed, "line&nbsp;1\r\nline&nbsp;2") : Day(2004, 5, d, column);
    if (column == 7) expected += "</tr><tr>\r\n";
  }
  // The 31st falls in column 2, so five empty cells finish the row.
  for (int i = 0; i < 5; ++i) expected += kEmpty;
  expected += "</tr></table></p>\r\n";
  EXPECT_EQ(Block(2004, 5, MonthStyle::MONTH_SHOW1), expected);
}

TEST_F(MonthBlockTest, FebruaryLengthAndYearEnds) {
  const struct {
    int year, month;
    std::string head;
    std::string lastDay;
  } cases[] = {
      {2004, 2, Head(2004, 2, 2004, 1, 2004, 3), "day=29\""},
      {2003, 2, Head(2003, 2, 2003, 1, 2003, 3), "day=28\""},
      {2000, 2, Head(2000, 2, 2000, 1, 2000, 3), "day=29\""},
      {2100, 2, Head(2100, 2, 2100, 1, 2100, 3), "day=28\""},
      {2004, 1, Head(2004, 1, 2003, 12, 2004, 2), "day=31\""},
      {2004, 12, Head(2004, 12, 2004, 11, 2005, 1), "day=31\""},
  };
  for (const auto& c : cases) {
    std::string block = Block(c.year, c.month, MonthStyle::MONTH_SHOW1);
    EXPECT_EQ(block.substr(0, c.head.size()), c.head) << c.year << "-" << c.month;
    size_t last = block.rfind("&day=");
    ASSERT_NE(last, std::string::npos);
    // The search finds the last day link, and the +1 skips its "&" so that "day=NN\"" is compared.
    EXPECT_EQ(block.substr(last + 1, c.lastDay.size()), c.lastDay) << c.year << "-" << c.month;
  }
}

TEST_F(MonthBlockTest, TodayIsFramedInBothStyles) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  // tm_wday 0 is Sunday, which is column 1.
  int column = (local.tm_wday) + 1;
  UseMonth(y, m);
  for (bool withText : {false, true}) {
    if (withText) SaveText(d, "today's");
    std::string title = withText ? "today's" : "";
    std::string one = Block(y, m, MonthStyle::MONTH_SHOW1);
    std::string two = Block(y, m, MonthStyle::MONTH_SHOW2);
    // The date is read again after both blocks are written, so a day that turns in between skips
    // the test rather than failing it.
    if (local.tm_mday != d || !IsToday(y, m, d)) GTEST_SKIP() << "the date changed during the test";
    EXPECT_NE(one.find(Day(y, m, d, column, kToday, title, false)), std::string::npos) << one;
    EXPECT_NE(two.find(Day(y, m, d, column, kToday, title, withText)), std::string::npos) << two;
    // Without a choice pending the block shows the current month too.
    std::string current;
    // No Block call precedes this one, so pending is 0 and the block shows the current month,
    // which must equal the block just chosen.
    cale.WriteMonthBlock(current, "p.html", MonthStyle::MONTH_SHOW1);
    EXPECT_EQ(current, one);
  }
}

TEST_F(MonthBlockTest, ChosenMonthIsShownOnce) {
  std::string chosen = Block(2004, 5, MonthStyle::MONTH_SHOW1);
  EXPECT_EQ(cale.shownDate.pending, 0);
  std::string next;
  cale.WriteMonthBlock(next, "p.html", MonthStyle::MONTH_SHOW1);
  EXPECT_NE(next, chosen);
  // After the chosen month has been shown, the next block falls back to the current month.
  EXPECT_EQ(next.find("2004 年  5 月"), std::string::npos);
}

TEST_F(MonthBlockTest, UnrepresentableChoiceShowsTheCurrentMonth) {
  std::string current;
  cale.WriteMonthBlock(current, "p.html", MonthStyle::MONTH_SHOW2);
  for (int year : {1969, 3001, -4}) {
    // Years outside 1970 to 3000 are not shown: pending is dropped and the current month is
    // written instead.
    EXPECT_EQ(Block(year, 6, MonthStyle::MONTH_SHOW2), current) << year;
    EXPECT_EQ(cale.shownDate.pending, 0);
  }
  // The edges of the range are shown.
  EXPECT_NE(Block(1970, 1, MonthStyle::MONTH_SHOW1).find("year=1969&month=12\">&lt;&lt;"), std::string::npos);
  EXPECT_NE(Block(3000, 12, MonthStyle::MONTH_SHOW1).find("year=3001&month=1\">&gt;&gt;"), std::string::npos);
}

TEST_F(MonthBlockTest, UnfinishedSectionShowsAsNoText) {
  UseMonth(2004, 5);
  folder.Write(file_, "###07###\r\nno end\r\n");
  std::string block = Block(2004, 5, MonthStyle::MONTH_SHOW2);
  // A section with no end line gives day 7 no title and no frame; that day is a Friday in May
  // 2004, column 6.
  EXPECT_NE(block.find(Day(2004, 5, 7, 6)), std::string::npos);
}

// A block made from the very same inputs is copied; any other input
// makes it anew.
TEST_F(MonthBlockTest, ABlockWrittenAgainFollowsEveryInput) {
  UseMonth(2004, 5);
  SaveText(8, "one");
  const std::string first = Block(2004, 5, MonthStyle::MONTH_SHOW1);
  // The same file, style, month and page give the same output; each later call changes one of
  // them.
  EXPECT_EQ(Block(2004, 5, MonthStyle::MONTH_SHOW1), first);
  SaveText(9, "two");
  std::string block = Block(2004, 5, MonthStyle::MONTH_SHOW1);
  EXPECT_NE(block.find("title=\"two\""), std::string::npos);
  EXPECT_NE(block.find("title=\"one\""), std::string::npos);
  // In style 2 a day with text is bold, not framed.
  EXPECT_EQ(Block(2004, 5, MonthStyle::MONTH_SHOW2).find("border-style: solid"), std::string::npos);
  EXPECT_NE(Block(2004, 6, MonthStyle::MONTH_SHOW1).find("<b>2004 年  6 月</b>"), std::string::npos);
  std::string other;
  cale.WriteMonthBlock(other, "q.html", MonthStyle::MONTH_SHOW1);
  // The page name passed in is the only link target in the block.
  EXPECT_EQ(other.find("p.html"), std::string::npos);
  EXPECT_NE(other.find("q.html"), std::string::npos);
}

TEST_F(MonthBlockTest, DoubleByteCharactersPassTheEscapingWhole) {
  // 0x83 0x5C is one character whose second byte is a backslash; 0x81 0x40
  // is the ideographic blank, which is no blank to escape.
  UseMonth(2004, 5);
  SaveText(8, "\x83\x5C\x81\x40 &");
  std::string block = Block(2004, 5, MonthStyle::MONTH_SHOW1);
  // The two-byte pairs come through unchanged; only the ASCII blank and "&" are escaped.
  EXPECT_NE(block.find("title=\"\x83\x5C\x81\x40&nbsp;&amp;\""), std::string::npos);
}

}  // namespace
