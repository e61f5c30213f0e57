// Template pages, the name "tmp" of generated pages, and large pages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "portal_server.h"

namespace qbtest {
namespace {

const std::string kStopLink = "<a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a>";

class RenderTest : public PortalServerTest {};

TEST_F(RenderTest, TemplateGetsBlocksAfterTagsAndIsSentAsHtml) {
  std::string page = "<!--qb-->\n<html><body><ENDSYSTEM> <todo_show1><memo_show></body></html>\n";
  portal.Write("index.html", page);
  portal.Write("notes.txt", "<!--qb--><endsystem>");
  StartServer();
  Answer answer = Split(GetPage("/index.html"));
  // The ToDo list is empty; the memo list names the one memo.
  std::string expected = "<!--qb-->\n<html><body><ENDSYSTEM>" + kStopLink +
                         " <todo_show1><memo_show><a href=\"./index.html?system=Memo&mode=show&name=notes.txt\""
                         " target=\"_blank\">notes.txt</a><br>\r\n</body></html>\n";
  EXPECT_EQ(answer.body, expected);
  EXPECT_EQ(answer.headers["Content-Length"], std::to_string(expected.size()));
  EXPECT_EQ(answer.headers["Content-Type"], "text/html");
  // Any extension: a template goes out as HTML; the link names the page.
  Answer text = Split(GetPage("/notes.txt"));
  EXPECT_EQ(text.headers["Content-Type"], "text/html");
  EXPECT_EQ(text.body, "<!--qb--><endsystem><a href=\"./notes.txt?system=ENDSYSTEM\">Quintabelleの終了</a>");
  EXPECT_FALSE(portal.Has("tmp"));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The current month's diary file, which the month blocks show.
std::string ThisMonthFile() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char month[64];
  std::snprintf(month, sizeof month, "QuintabelleData/%04d%02d.log", local.tm_year + 1900, local.tm_mon + 1);
  return month;
}

// A month file holding text as the 1st day's.
std::string FirstDayHolds(const std::string& text) { return "\r\n###01###\r\n" + text + "\r\n<--EOM-->"; }

// Blocks of one page share their reads; every page reads afresh, so what
// another program changed in between shows in the very next page, even a
// change of the same size within the same second.
TEST_F(RenderTest, EveryPageShowsTheFilesAsTheyAreNow) {
  const std::string month = ThisMonthFile();
  portal.Write("index.html", "<!--qb-->\n<month_show1>\n<month_show2>\n<todo_write1>\n<todo_write2>\n<memo_show>\n");
  portal.Write(month, FirstDayHolds("AAAA"));
  portal.Write("QuintabelleData/Icon/one.png", "png");
  portal.Write("memo1.txt", "m");
  StartServer();
  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(Count(page, "title=\"AAAA\""), 2u);
  EXPECT_EQ(Count(page, "one.png"), 2u * Count(page, "<select"));
  EXPECT_GT(Count(page, "<select"), 0u);
  EXPECT_EQ(Count(page, "memo1.txt"), 2u);  // the link and its caption
  portal.Write(month, FirstDayHolds("BBBB"));
  portal.Write("QuintabelleData/Icon/two.png", "png");
  std::remove((portal.Path() + "/memo1.txt").c_str());
  portal.Write("index.html", "<!--qb-->\n<month_show2>\n<month_show1>\n<todo_write2>\n<todo_write1>\n<memo_show>\n");
  page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(Count(page, "AAAA"), 0u);
  EXPECT_EQ(Count(page, "title=\"BBBB\""), 2u);
  EXPECT_EQ(Count(page, "two.png"), 2u * Count(page, "<select"));
  EXPECT_EQ(Count(page, "memo1.txt"), 0u);
  EXPECT_LT(page.find("<month_show2>"), page.find("<month_show1>"));
}

// A file unchanged for long is kept between pages; an edit that even puts
// its old time of change back is seen by the next page all the same.
TEST_F(RenderTest, KeptFilesAreReadAgainAfterAnyChange) {
  const std::string month = ThisMonthFile();
  const std::time_t now = std::time(nullptr);
  const std::string path = portal.Path() + "/" + month;
  portal.Write("index.html", "<!--qb-->\n<month_show1>\n<memo_show>\n");
  const timespec hourAgo[2] = {{now - 3600, 0}, {now - 3600, 0}};
  auto writeOld = [&](const std::string& text) {
    portal.Write(month, FirstDayHolds(text));
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), hourAgo, 0), 0);
  };
  writeOld("CCCC");
  StartServer();
  for (int round = 0; round < 2; ++round)  // the second page answers from what was kept
    EXPECT_EQ(Count(Split(GetPage("/index.html")).body, "title=\"CCCC\""), 1u) << round;
  writeOld("DDDD");
  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(Count(page, "CCCC"), 0u);
  EXPECT_EQ(Count(page, "title=\"DDDD\""), 1u);
  // Replaced by another file under the same name, with the same time.
  portal.Write("other.log", FirstDayHolds("EEEE"));
  const std::string other = portal.Path() + "/other.log";
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), hourAgo, 0), 0);
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(Count(Split(GetPage("/index.html")).body, "title=\"EEEE\""), 1u);
  // A memo made meanwhile is listed at once.
  portal.Write("new memo.txt", "x");
  EXPECT_EQ(Count(Split(GetPage("/index.html")).body, "new memo.txt"), 1u);
}

TEST_F(RenderTest, MarkerAfterTheFirstHundredBytesLeavesThePageAsItIs) {
  std::string page = std::string(100, ' ') + "<!--qb--><endsystem>";
  portal.Write("late.html", page);
  StartServer();
  EXPECT_EQ(Split(GetPage("/late.html")).body, page);
}

TEST_F(RenderTest, PagesInFoldersUseTheirOwnName) {
  portal.Write("sub/dir/page.html", "<!--qb--><endsystem>");
  StartServer();
  EXPECT_EQ(Split(GetPage("/sub/dir/page.html")).body,
            "<!--qb--><endsystem><a href=\"./page.html?system=ENDSYSTEM\">Quintabelleの終了</a>");
}

// Generated pages live in memory only: a "tmp" file left by a crash is
// never sent, and the first page served takes it away.
TEST_F(RenderTest, LeftoverScratchFileIsNeverSentAndGoes) {
  portal.Write("tmp", "<!--qb--><endsystem>left over");
  StartServer();
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
  EXPECT_FALSE(portal.Has("tmp"));
}

TEST_F(RenderTest, LargeTemplateIsRenderedWhole) {
  // Streamed in pieces, with a tag across the pieces' border; and larger
  // than what is kept in memory, so the copy goes through the scratch file.
  for (size_t size : {65522u, 200000u, 700000u}) {
    std::string filler(size, 'a');
    portal.Write("index" + std::to_string(size) + ".html",
                 "<!--qb-->" + filler + "<endsystem>" + filler + "<endsystem>");
  }
  portal.Write("big.bin", std::string(3 * 1024 * 1024, 'z'));
  StartServer();
  for (size_t size : {65522u, 200000u, 700000u}) {
    std::string filler(size, 'a');
    std::string link = "<a href=\"./index" + std::to_string(size) +
                       ".html?system=ENDSYSTEM\">Quintabelleの終了</a>";
    std::string expected = "<!--qb-->" + filler + "<endsystem>" + link + filler + "<endsystem>" + link;
    Answer answer = Split(GetPage("/index" + std::to_string(size) + ".html"));
    EXPECT_EQ(answer.headers["Content-Length"], std::to_string(expected.size()));
    EXPECT_TRUE(answer.body == expected) << "rendered copy differs, size " << size;
  }
  EXPECT_FALSE(portal.Has("tmp"));
  Answer big = Split(GetPage("/big.bin"));
  EXPECT_EQ(big.body.size(), 3u * 1024 * 1024);
  EXPECT_EQ(big.headers["Content-Type"], "text/plain");
}

TEST_F(RenderTest, EmptyMarkerMakesEveryFileATemplate) {
  port = FreePort();
  std::string settings = SettingsText(portal.Path(), port);
  settings.replace(settings.find("QUINTABELLE=<!--qb-->"), 21, "");
  portal.Write("Quintabelle.ini", settings);
  portal.Write("image.png", "\x89PNG<endsystem>");
  portal.Write("index.html", "<>");
  ASSERT_TRUE(server.Start(portal.Path(), port));
  Answer answer = Split(GetPage("/image.png"));
  EXPECT_EQ(answer.headers["Content-Type"], "text/html");
  EXPECT_EQ(answer.body, "\x89PNG<endsystem><a href=\"./image.png?system=ENDSYSTEM\">Quintabelleの終了</a>");
  // The empty tag text matches the lowest empty slot, 1: its block is
  // still empty, so nothing follows.
  EXPECT_EQ(Split(GetPage("/index.html")).body, "<>");
}

}  // namespace
}  // namespace qbtest
