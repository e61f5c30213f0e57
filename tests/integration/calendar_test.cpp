// The calendar and week commands over HTTP: the redirect after a save, the
// chosen month and week, the entry page, and refused commands.
#include <gtest/gtest.h>

#include <ctime>

#include "portal_server.h"

namespace qbtest {
namespace {

// The entry page every case serves: the marker line, then a month tag and a week tag in the body.
// The cases look for the month heading and the week dates in the page that comes back.
const std::string kPage =
    "<!--qb-->\n<html>\n<head><title>cal</title></head>\n<body>\n<month_show2>\n<week_show1>\n</body></html>\n";

class CalendarTest : public PortalServerTest {
 protected:
  // The page is written before the server starts, so the first request already finds index.html.
  void SetUp() override {
    portal.Write("index.html", kPage);
    StartServer();
  }
  // Builds a raw form POST by hand. Content-Length counts the body's bytes, so "a=1" gives 3.
  // Exchange returns the server's whole answer, headers included.
  std::string Post(const std::string& path, const std::string& body) {
    return Exchange(port, "POST " + path + " HTTP/1.1\r\n" + HostHeader() +
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string Location(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + path;
  }
  // Today's month heading, in the same markup the page uses. tm_year counts from 1900 and tm_mon
  // from 0, so May 2004 holds 104 and 4 and gives "<b>2004 年  5 月</b>", with two spaces after the
  // year.
  static std::string CurrentHeading() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "<b>" + std::to_string(local.tm_year + 1900) + " 年  " + std::to_string(local.tm_mon + 1) + " 月</b>";
  }
};

TEST_F(CalendarTest, SavedDayRedirectsToThePageShowingItsMonthOnce) {
  // The form is URL-encoded: %0D%0A becomes a CRLF line break, "+" a space and %26 an ampersand.
  // That is why the month file holds "a & b" on its own line, after the "###16###" day line and
  // before the "<--EOM-->" end mark.
  Answer saved = Split(Post("/index.html", "system=Cale&mode=regist&year=2004&month=5&day=16&comment=%93%FA%8BL%0D%0Aa+%26+b"));
  EXPECT_EQ(saved.status, "HTTP/1.1 302 Found");
  EXPECT_EQ(saved.headers["Location"], Location("index.html"));
  EXPECT_EQ(portal.Read("QuintabelleData/200405.log"), "\r\n###16###\r\n日記\r\na & b\r\n<--EOM-->");

  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_NE(page.find("<b>2004 年  5 月</b>"), std::string::npos);
  // In the day's title the space and ampersand come back escaped as &nbsp; and &amp;, while the
  // CRLF stays as it is.
  EXPECT_NE(page.find("day=16\" title=\"日記\r\na&nbsp;&amp;&nbsp;b\"><b><em><font color=\"red\">16</font></em></b></a>"),
            std::string::npos);
  // The week view was not moved by the month's command.
  EXPECT_EQ(page.find("04/05/16"), std::string::npos);
  // A second plain request shows today's month again, so a chosen month lasts for one page only.
  std::string again = Split(GetPage("/index.html")).body;
  EXPECT_EQ(again.find("<b>2004 年  5 月</b>"), std::string::npos);
  EXPECT_NE(again.find(CurrentHeading()), std::string::npos);
}

// A parameter is a whole field name after "?" or "&": the path of a page
// and the end of another name are neither.
TEST_F(CalendarTest, OnlyWholeFieldNamesAreParameters) {
  portal.Write("system.html", kPage);
  // The page's name contains "system", yet the month still comes from the fields after "?".
  std::string page = Split(GetPage("/system.html?system=Cale&mode=change&year=2004&month=5")).body;
  EXPECT_NE(page.find("<b>2004 年  5 月</b>"), std::string::npos) << page;
  // "xmode" only ends in "mode", so no command is seen and today's month stays.
  page = Split(GetPage("/index.html?system=Cale&xmode=change&year=2004&month=6")).body;
  EXPECT_EQ(page.find("<b>2004 年  6 月</b>"), std::string::npos);
  EXPECT_NE(page.find(CurrentHeading()), std::string::npos);
}

TEST_F(CalendarTest, ChangeShowsTheChosenMonthInTheServedPage) {
  // Month 13 of 2004 rolls over to January 2005. The "<<" link then points one month back, written
  // as year 2004 month 12.
  Answer answer = Split(GetPage("/index.html?system=Cale&mode=change&year=2004&month=13"));
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_NE(answer.body.find("<b>2005 年  1 月</b>"), std::string::npos);
  EXPECT_NE(answer.body.find("<a href=\"./index.html?system=Cale&mode=change&year=2004&month=12\">&lt;&lt;</a>"),
            std::string::npos);
  // A month that cannot be shown leaves the current one; the server goes on.
  answer = Split(GetPage("/index.html?system=Cale&mode=change&year=3000&month=13"));
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_NE(answer.body.find(CurrentHeading()), std::string::npos);
  EXPECT_TRUE(server.Running());
}

TEST_F(CalendarTest, EditPageIsServedFromMemory) {
  // A stored entry for day 16 whose text holds "<" and ">", so that escaping can be checked inside
  // the textarea.
  portal.Write("QuintabelleData/200405.log", "\r\n###16###\r\nold <text>\r\n<--EOM-->");
  Answer answer = Split(GetPage("/index.html?system=Cale&mode=edit&view=2&year=2004&month=5&day=16"));
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(answer.headers["Content-Type"], "text/html");
  // The marker line is dropped; the head follows up to the body tag.
  std::string start = "<html>\r\n<head><title>cal</title></head>\r\n<body>\r\n\r\n<table bordar=0";
  // kPage ends its lines with "\n", but the served page uses "\r\n". The comparison therefore also
  // checks that line ends are rewritten.
  EXPECT_EQ(answer.body.substr(0, start.size()), start);
  // 16 May 2004 was a Sunday, and the heading uses full-width spaces between its parts.
  EXPECT_NE(answer.body.find("<h1>2004年　05月　16日(Sun)</h1>"), std::string::npos);
  EXPECT_NE(answer.body.find("class=\"input_form\">\r\nold &lt;text&gt;</textarea>"), std::string::npos);
  EXPECT_EQ(answer.body.find("<!--qb-->"), std::string::npos);
  // No "tmp" file appears in the portal while the page is built.
  EXPECT_FALSE(portal.Has("tmp"));
  // The block on the entry page consumed the choice.
  EXPECT_EQ(Split(GetPage("/index.html")).body.find("<b>2004 年  5 月</b>"), std::string::npos);
}

TEST_F(CalendarTest, RefusedSaveIsAnsweredWithItsReason) {
  // A save with no comment field is refused.
  EXPECT_EQ(Split(Post("/index.html", "system=Cale&mode=regist&year=2004&month=5&day=16")).status,
            "HTTP/1.0 400 Bad Request");
  // A week save dated 1969 is refused.
  EXPECT_EQ(Split(Post("/index.html", "system=Week&mode=regist&year=1969&month=5&day=16&comment=x")).status,
            "HTTP/1.0 400 Bad Request");
  // A save posted to a page that does not exist is refused.
  EXPECT_EQ(Split(Post("/absent.html", "system=Cale&mode=regist&year=2004&month=5&day=16")).status,
            "HTTP/1.0 400 Bad Request");
  // None of the three refusals wrote a month file.
  EXPECT_FALSE(portal.Has("QuintabelleData/200405.log"));
  // The save without text chose its month all the same.
  EXPECT_NE(Split(GetPage("/index.html")).body.find("<b>2004 年  5 月</b>"), std::string::npos);
}

TEST_F(CalendarTest, WeekCommands) {
  // Going forward one week from 27 Dec 2004 lands on 3 Jan 2005 (27 + 7 − 31). The back link
  // starts there, and the shown week ends on Sunday 9 Jan.
  std::string page = Split(GetPage("/index.html?system=Week&mode=change&vector=fwrd&year=2004&month=12&day=27")).body;
  EXPECT_NE(page.find("vector=back&year=2005&month=1&day=3\">"), std::string::npos);
  EXPECT_NE(page.find("05/01/09</a><font color=\"red\">(Sun)</font>"), std::string::npos);

  // The week form carries its system as a hidden field. The week of 16 May runs through 22 May (16
  // + 6).
  Answer edit = Split(GetPage("/index.html?system=Week&mode=edit&year=2004&month=5&day=16"));
  EXPECT_NE(edit.body.find("<input type=hidden name=system value=\"Week\">"), std::string::npos);
  EXPECT_NE(edit.body.find("04/05/22</a>"), std::string::npos);
  EXPECT_FALSE(portal.Has("tmp"));

  Answer saved = Split(Post("/index.html", "system=Week&mode=regist&year=2004&month=5&day=16&comment=w"));
  // A week save is answered like a month save, with a 302 to the page it was posted from.
  EXPECT_EQ(saved.status, "HTTP/1.1 302 Found");
  EXPECT_EQ(saved.headers["Location"], Location("index.html"));
  // The page after the save shows the week from today, not the saved day.
  page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(page.find("04/05/16"), std::string::npos);
  // The page after the save carries this style, and 16 May does not appear in it.
  EXPECT_NE(page.find("border-color: #FFFF88"), std::string::npos);
}

TEST_F(CalendarTest, EntryPageInAFolderPostsBackToItself) {
  portal.Write("sub/page.html", kPage);
  Answer edit = Split(GetPage("/sub/page.html?system=Cale&mode=edit&view=1&year=2004&month=5&day=3"));
  // The form's action is relative to the page's own folder, so it names only "./page.html".
  EXPECT_NE(edit.body.find("<form method=\"POST\" action=\"./page.html\">"), std::string::npos);
  Answer saved = Split(Post("/sub/page.html", "system=Cale&mode=regist&year=2004&month=5&day=3&comment=x"));
  // The redirect keeps the folder: "sub/page.html".
  EXPECT_EQ(saved.headers["Location"], Location("sub/page.html"));
}

}  // namespace
}  // namespace qbtest
