// The Cale and Week commands and the day entry page they generate.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "support/generated_page.h"
#include "support/portal_folder.h"
#include "platform/charset.h"
#include "platform/notify.h"
#include "server/calendar/cale_system.h"
#include "server/calendar/month_diary.h"
#include "server/calendar/week_system.h"

namespace {

// The page each test serves as index.html; an edit page made from it is expected to open with
// kHead, so neither its first line nor what follows the body start tag is copied.
constexpr char kPage[] =
    "<html>\r\n<head><title>t</title></head>\r\n<body bgcolor=white>\r\nmore\r\n</body></html>\r\n";
// What every Cale or Week edit page made from kPage starts with.
constexpr char kHead[] = "<head><title>t</title></head>\r\n<body bgcolor=white>\r\n";
// Follows kHead on every edit page, before the embedded calendar or, when there is none, the form.
constexpr char kTableStart[] = "\r\n<table bordar=0 width='450pt' align=\"center\"><tr><td align=\"center\">";

// Builds the expected end of an edit page: a POST form back to action with system, mode regist and
// the date, the heading, the day's text in the textarea and a link back. The date fields are
// unpadded, so Form(..., 2004, 5, 3, ...) writes month "5" and day "3", while the heading passed
// in pads them to 05 and 03.
std::string Form(const std::string& action, const std::string& system, int y, int m, int d,
                 const std::string& heading, const std::string& text) {
  return "\r\n</td></tr><tr><td align=\"center\"><form method=\"POST\" action=\"./" + action + "\">\r\n" +
         "<input type=hidden name=system value=\"" + system + "\">\r\n" +
         "<input type=hidden name=mode   value=\"regist\">\r\n" +
         "<input type=hidden name=year   value=\"" + std::to_string(y) + "\">\r\n" +
         "<input type=hidden name=month  value=\"" + std::to_string(m) + "\">\r\n" +
         "<input type=hidden name=day    value=\"" + std::to_string(d) + "\">\r\n" + "<h1>" + heading +
         "</h1>\r\n" + "<textarea cols=50 rows=10 name=comment wrap=\"soft\" class=\"input_form\">\r\n" + text +
         "</textarea>\r\n" + "<input type=submit value=\"保存\" class=\"input_form\">\r\n" +
         "</form></td></tr></table>\r\n" + "\r\n<p>[<a href=\"./" + action + "\">戻る</a>]</p>\r\n</body></html>";
}

// Joins the pending flag and the date, so one EXPECT_EQ compares all four and prints them all on a
// mismatch.
std::tuple<int, int, int, int> Shown(const ShownDate& shown) {
  return {shown.pending, shown.year, shown.month, shown.day};
}

// Each test gets a new portal folder holding kPage as index.html and a request pointing at it. The
// folder is declared before the systems, so it is the current directory while they are built and
// is left only after they are destroyed.
class CalendarCommandsTest : public ::testing::Test {
 protected:
  CalendarCommandsTest() {
    folder.Write("index.html", kPage);
    request.SetFilePath("index.html");
  }
  int Cale(const std::string& params) { return cale.HandleRequest(params, request); }
  int Week(const std::string& params) { return week.HandleRequest(params, request); }
  // Reads a day's saved text through ReadDayText, relative to the current directory, which is the
  // portal folder.
  std::string Text(int y, int m, int d) {
    std::string text;
    ReadDayText(text, y, m, d);
    return text;
  }

  qbtest::PortalFolder folder;
  RequestInfo request;
  CaleSystem cale;
  WeekSystem week;
};

// Month 13 of 2004 rolls to 2005-01 and month 0 to 2003-12; a missing month, an empty year, no
// mode, or a month landing in 3001 or 1969 returns 0 and shows nothing. "Change" is handled (1)
// yet shows nothing, so the mode is matched with its case.
TEST_F(CalendarCommandsTest, CaleChangeChoosesANormalisedMonth) {
  const struct {
    std::string params;
    int result;
    std::tuple<int, int, int, int> shown;
  } cases[] = {
      {"/index.html?system=Cale&mode=change&year=2004&month=13", 1, {1, 2005, 1, 1}},
      {"/index.html?system=Cale&mode=change&year=2004&month=0", 1, {1, 2003, 12, 1}},
      {"/index.html?system=Cale&mode=change&year=2004&month=05", 1, {1, 2004, 5, 1}},
      {"/index.html?system=Cale&mode=change&year=2004", 0, {0, 0, 0, 0}},
      {"/index.html?system=Cale&mode=change&year=&month=5", 0, {0, 0, 0, 0}},
      {"/index.html?system=Cale&mode=change&year=3000&month=13", 0, {0, 0, 0, 0}},
      {"/index.html?system=Cale&mode=change&year=1969&month=12", 0, {0, 0, 0, 0}},
      {"/index.html?system=Cale&year=2004&month=5", 0, {0, 0, 0, 0}},
      {"/index.html?system=Cale&mode=Change&year=2004&month=5", 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // A fresh system per case, so a month chosen by one case cannot show in the next; the shared
    // request must keep its file path throughout.
    CaleSystem fresh;
    EXPECT_EQ(fresh.HandleRequest(c.params, request), c.result) << c.params;
    EXPECT_EQ(Shown(fresh.shownDate), c.shown) << c.params;
    EXPECT_EQ(request.filePath, "index.html");
  }
}

// The comment is everything after "comment=", so "&y=1" belongs to the text, while %26 is decoded
// to "&". April 31 rolls to May 1 and is saved in 200405.log as ###01###; an empty comment is
// still saved.
TEST_F(CalendarCommandsTest, CaleRegistSavesTheRestOfTheBody) {
  EXPECT_EQ(Cale("system=Cale&mode=regist&year=2004&month=5&day=16&comment=x&y=1"), 1);
  EXPECT_EQ(Text(2004, 5, 16), "x&y=1");
  EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(1, 2004, 5, 16));
  EXPECT_EQ(Cale("system=Cale&mode=regist&year=2004&month=5&day=17&comment=a%26b"), 1);
  EXPECT_EQ(Text(2004, 5, 17), "a&b");
  EXPECT_EQ(Cale("system=Cale&mode=regist&year=2004&month=4&day=31&comment="), 1);
  // Entries are appended in save order, each a CRLF, the day as ###DD###, the text and a <--EOM-->
  // line.
  EXPECT_EQ(folder.Read("QuintabelleData/200405.log"),
            "\r\n###16###\r\nx&y=1\r\n<--EOM-->\r\n###17###\r\na&b\r\n<--EOM-->\r\n###01###\r\n\r\n<--EOM-->");
  EXPECT_EQ(request.filePath, "index.html");
}

TEST_F(CalendarCommandsTest, CaleRegistFailures) {
  // No comment: the day is chosen all the same, nothing is saved.
  EXPECT_EQ(Cale("system=Cale&mode=regist&year=2004&month=5&day=16"), 0);
  EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(1, 2004, 5, 16));
  // Cleared so the loop below can show that failed requests choose nothing.
  cale.shownDate = ShownDate();
  // Missing fields and dates outside the years change nothing.
  for (const char* params : {"system=Cale&mode=regist&year=2004&month=5&comment=x",
                             "system=Cale&mode=regist&year=1969&month=12&day=31&comment=x",
                             "system=Cale&mode=regist&year=3000&month=12&day=32&comment=x"}) {
    EXPECT_EQ(Cale(params), 0) << params;
    EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(0, 0, 0, 0)) << params;
  }
  // Nor is any month file made; 300101.log is where 3000-12-32 would have rolled.
  EXPECT_FALSE(folder.Has("QuintabelleData/200405.log"));
  EXPECT_FALSE(folder.Has("QuintabelleData/196912.log"));
  EXPECT_FALSE(folder.Has("QuintabelleData/300101.log"));
}

TEST_F(CalendarCommandsTest, CaleEditPageWithoutCalendar) {
  folder.Write("QuintabelleData/200405.log", "\r\n###16###\r\nx & <y>\r\n</textarea>\r\n<--EOM-->");
  // A view of 7 embeds no calendar, so the form follows kTableStart at once; the saved text is
  // escaped, so its "</textarea>" cannot close the form's textarea.
  EXPECT_EQ(Cale("/index.html?system=Cale&mode=edit&view=7&year=2004&month=5&day=16"), 1);
  // "tmp" as the file path marks that a generated page is served instead of a file.
  EXPECT_EQ(request.filePath, "tmp");
  EXPECT_EQ(qbtest::GeneratedPage(request), std::string(kHead) + kTableStart +
                                    Form("index.html", "Cale", 2004, 5, 16, "2004年　05月　16日(Sun)",
                                         "x &amp; &lt;y&gt;\r\n&lt;/textarea&gt;"));
  // No block consumed the chosen day.
  EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(1, 2004, 5, 16));
}

TEST_F(CalendarCommandsTest, CaleEditPageEmbedsTheMonthInTheChosenStyle) {
  folder.Write("QuintabelleData/200405.log", "\r\n###03###\r\nnote\r\n<--EOM-->");
  // The framed day links carry view=2 whichever view was asked for.
  const std::string framed =
      "padding: 2px; margin: 0px;\"><a href=\"./index.html?system=Cale&mode=edit&view=2&year=2004&month=5"
      "&day=3\" title=\"note\">3</a>";
  const struct {
    const char* view;
    std::string marked;  // how day 3, which has a text, looks
  } cases[] = {
      {"2", "title=\"note\"><b><em>3</em></b></a>"},
      {"1", framed},
      {"0", framed},
      {"-1", framed},
  };
  for (const auto& c : cases) {
    // Reset each round, since the previous page left the request on "tmp".
    request.SetFilePath("index.html");
    std::string params = std::string("/index.html?system=Cale&mode=edit&view=") + c.view +
                         "&year=2004&month=5&day=3";
    ASSERT_EQ(Cale(params), 1) << c.view;
    std::string page = qbtest::GeneratedPage(request);
    // sizeof counts each array's closing NUL, hence the two minus ones.
    EXPECT_EQ(page.substr(0, sizeof kHead - 1 + sizeof kTableStart - 1), std::string(kHead) + kTableStart);
    EXPECT_NE(page.find("<b>2004 年  5 月</b>"), std::string::npos) << c.view;
    EXPECT_NE(page.find(c.marked), std::string::npos) << c.view;
    // The form starts right after the month table's closing "</table></p>\r\n", 14 characters
    // long.
    EXPECT_EQ(page.substr(page.find("</table></p>\r\n") + 14),
              Form("index.html", "Cale", 2004, 5, 3, "2004年　05月　03日(Mon)", "note"));
    // The embedded calendar used the chosen date, so none is left pending.
    EXPECT_EQ(cale.shownDate.pending, 0);
  }
}

TEST_F(CalendarCommandsTest, CaleEditFailures) {
  // No view: the chosen month waits for the page that is served instead.
  EXPECT_EQ(Cale("/index.html?system=Cale&mode=edit&year=2004&month=5&day=3"), 0);
  EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(1, 2004, 5, 3));
  EXPECT_EQ(qbtest::GeneratedPage(request), "");
  // A page without a body start tag, or with "<Body" only.
  folder.Write("nobody.html", "<html>\r\n<head></head>\r\n<Body>\r\n");
  request.SetFilePath("nobody.html");
  EXPECT_EQ(Cale("/nobody.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=3"), 0);
  // The failed request keeps its own file instead of "tmp".
  EXPECT_EQ(request.filePath, "nobody.html");
  // A page outside the portal folder is not read.
  request.SetFilePath("../index.html");
  EXPECT_EQ(Cale("/../index.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=3"), 0);
  // A missing page is reported.
  platform::ConfigureNotify({platform::NotifyMode::Console, true, "quintabelle"});
  request.SetFilePath("absent.html");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Cale("/absent.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=3"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(platform::SjisToUtf8("ファイルをオープンできません")),
            std::string::npos);
  EXPECT_EQ(request.filePath, "absent.html");
  // A date outside the years.
  request.SetFilePath("index.html");
  // Cleared so the check below sees only what the out-of-range date does.
  cale.shownDate = ShownDate();
  EXPECT_EQ(Cale("/index.html?system=Cale&mode=edit&view=2&year=3001&month=1&day=1"), 0);
  EXPECT_EQ(Shown(cale.shownDate), std::make_tuple(0, 0, 0, 0));
  EXPECT_EQ(request.filePath, "index.html");
}

TEST_F(CalendarCommandsTest, EntryPageOfAPageInAFolderLeadsBackToIt) {
  // The first line stands for a marker line, which the page copy drops.
  folder.Write("sub/dir/page.html", "<!--qb--> marker line\r\n<head></head><body>\r\n");
  request.SetFilePath("sub/dir/page.html");
  ASSERT_EQ(Cale("/sub/dir/page.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=3"), 1);
  std::string page = qbtest::GeneratedPage(request);
  EXPECT_EQ(page.substr(0, 8), "<body>\r\n");  // the marker line is not copied
  // Links and form name the page as ./page.html, relative to its own folder and never with its
  // sub/dir path; month=4 is the previous month and day=31 May's last day.
  EXPECT_NE(page.find("<a href=\"./page.html?system=Cale&mode=change&year=2004&month=4\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./page.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=31\""),
            std::string::npos);
  EXPECT_NE(page.find("<form method=\"POST\" action=\"./page.html\">"), std::string::npos);
  EXPECT_EQ(page.find("sub/"), std::string::npos);
}

TEST_F(CalendarCommandsTest, EntryPageWorksOnTheNormalisedDate) {
  folder.Write("QuintabelleData/200406.log", "\r\n###01###\r\njune first\r\n<--EOM-->");
  // May 32 rolls to 2004-06-01, a Tuesday, whose text is read from 200406.log; a view of 9 embeds
  // no calendar.
  ASSERT_EQ(Cale("/index.html?system=Cale&mode=edit&view=9&year=2004&month=5&day=32"), 1);
  EXPECT_EQ(qbtest::GeneratedPage(request), std::string(kHead) + kTableStart +
                                    Form("index.html", "Cale", 2004, 6, 1, "2004年　06月　01日(Tue)",
                                         "june first"));
}

// Steps cross month and year ends: back from 2004-03-01 gives 2004-02-23, as 2004 has a 29
// February, and forward from 2004-12-27 gives 2005-01-03. Only the exact vectors "back" and "fwrd"
// move. A missing vector or day, a step to 1969-12-27 or 3001-01-03, or a 15-digit day returns 0;
// mode=other returns 1 without a date.
TEST_F(CalendarCommandsTest, WeekChangeStepsByAWeek) {
  const struct {
    std::string params;
    int result;
    std::tuple<int, int, int, int> shown;
  } cases[] = {
      {"/index.html?system=Week&mode=change&vector=back&year=2004&month=3&day=1", 1, {1, 2004, 2, 23}},
      {"/index.html?system=Week&mode=change&vector=fwrd&year=2004&month=12&day=27", 1, {1, 2005, 1, 3}},
      {"/index.html?system=Week&mode=change&vector=fwrd&year=2004&month=1&day=30", 1, {1, 2004, 2, 6}},
      {"/index.html?system=Week&mode=change&vector=back&year=2005&month=1&day=3", 1, {1, 2004, 12, 27}},
      // Any other vector stays on the date given.
      {"/index.html?system=Week&mode=change&vector=side&year=2004&month=5&day=16", 1, {1, 2004, 5, 16}},
      {"/index.html?system=Week&mode=change&vector=Back&year=2004&month=5&day=16", 1, {1, 2004, 5, 16}},
      {"/index.html?system=Week&mode=change&vector=backward&year=2004&month=5&day=16", 1, {1, 2004, 5, 16}},
      {"/index.html?system=Week&mode=change&year=2004&month=5&day=16", 0, {0, 0, 0, 0}},
      {"/index.html?system=Week&mode=change&vector=back&year=2004&month=5", 0, {0, 0, 0, 0}},
      {"/index.html?system=Week&mode=change&vector=back&year=1970&month=1&day=3", 0, {0, 0, 0, 0}},
      {"/index.html?system=Week&mode=change&vector=fwrd&year=3000&month=12&day=27", 0, {0, 0, 0, 0}},
      {"/index.html?system=Week&mode=change&vector=fwrd&year=2004&month=1&day=999999999999999", 0, {0, 0, 0, 0}},
      {"/index.html?system=Week&mode=other", 1, {0, 0, 0, 0}},
      {"/index.html?system=Week", 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    WeekSystem fresh;
    EXPECT_EQ(fresh.HandleRequest(c.params, request), c.result) << c.params;
    EXPECT_EQ(Shown(fresh.shownDate), c.shown) << c.params;
  }
}

TEST_F(CalendarCommandsTest, WeekRegistLeavesTheShownWeek) {
  // Percent escapes become raw bytes and "+" a blank, stored as they are; unlike Cale, saving
  // leaves the shown date alone.
  EXPECT_EQ(Week("system=Week&mode=regist&year=2004&month=5&day=16&comment=%82%A0+b"), 1);
  EXPECT_EQ(Text(2004, 5, 16), "\x82\xA0 b");
  EXPECT_EQ(Shown(week.shownDate), std::make_tuple(0, 0, 0, 0));
  // No comment, or a year before 1970, saves nothing and returns 0.
  EXPECT_EQ(Week("system=Week&mode=regist&year=2004&month=5&day=16"), 0);
  EXPECT_EQ(Week("system=Week&mode=regist&year=1969&month=5&day=16&comment=x"), 0);
}

TEST_F(CalendarCommandsTest, WeekEditPageShowsTheWeekFromTheDay) {
  // The 18th falls in the week that starts on the 16th.
  folder.Write("QuintabelleData/200405.log", "\r\n###18###\r\nin the week\r\n<--EOM-->");
  ASSERT_EQ(Week("/index.html?system=Week&mode=edit&year=2004&month=5&day=16"), 1);
  EXPECT_EQ(request.filePath, "tmp");
  std::string page = qbtest::GeneratedPage(request);
  std::string start = std::string(kHead) + kTableStart +
                      "\r\n<p><table border=0 width='100%' cellcpacing=0 cellpadding=2>\r\n<tr><td align=\"left\">"
                      "<a href=\"./index.html?system=Week&mode=change&vector=back&year=2004&month=5&day=16\">";
  // The page opens with a link one week back from the requested day.
  EXPECT_EQ(page.substr(0, start.size()), start);
  // The week runs from the 16th to the 22nd, a Saturday, shown in blue with a two-digit year.
  EXPECT_NE(page.find("04/05/22</a><font color=\"blue\">(Sat)</font>"), std::string::npos);
  // Blanks in the day's text are written as &nbsp;.
  EXPECT_NE(page.find("\">\r\nin&nbsp;the&nbsp;week</td></tr>"), std::string::npos);
  // The form follows the 32 characters that close the week table; its textarea is empty, as the
  // 16th has no text.
  EXPECT_EQ(page.substr(page.find("</table></td></tr></table></p>\r\n") + 32),
            Form("index.html", "Week", 2004, 5, 16, "2004年　05月　16日(Sun)", ""));
  EXPECT_EQ(week.shownDate.pending, 0);
  // A view parameter means nothing to the week.
  request.SetFilePath("index.html");
  EXPECT_EQ(Week("/index.html?system=Week&mode=edit&view=7&year=2004&month=5&day=16"), 1);
  EXPECT_NE(qbtest::GeneratedPage(request).find("04/05/22"), std::string::npos);
  request.SetFilePath("index.html");
  // Without a day no week page is made and 0 is returned.
  EXPECT_EQ(Week("/index.html?system=Week&mode=edit&year=2004&month=5"), 0);
}

}  // namespace
