// What users write survives over HTTP: diary sections that typed lines
// cannot forge, ToDo entries told apart, saves that fail when the data
// folder cannot be written, leftovers of killed saves removed at start,
// and Japanese memo names that are UTF-8 on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "portal_server.h"

namespace qbtest {
namespace {

class StoredDataTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html",
                 "<!--qb-->\n<html><head><title>t</title></head>\n<body>\n"
                 "<todo_show2>\n<memo_show>\n<month_show1>\n</body></html>\n");
  }
  std::string Post(const std::string& body) {
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  // The text area of a day's entry page.
  std::string DayText(int day) {
    std::string body = Split(GetPage("/index.html?system=Cale&mode=edit&view=7&year=2024&month=5&day=" +
                                     std::to_string(day)))
                           .body;
    // The line break after the start tag is the one the browser drops.
    size_t open = body.find("class=\"input_form\">\r\n");
    size_t close = body.find("</textarea>");
    if (open == std::string::npos || close == std::string::npos) return "(no page)";
    open += 21;
    return body.substr(open, close - open);
  }
  // The "del" links of the list, top first.
  std::vector<std::string> DeleteLinks() {
    std::string body = Split(GetPage("/index.html")).body;
    std::vector<std::string> links;
    const std::string mark = "?system=ToDo&mode=del&hash=";
    for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1))
      links.push_back("/index.html" + body.substr(at, body.find('"', at) - at));
    return links;
  }
};

TEST_F(StoredDataTest, TypedMarkLinesCannotEndADayOrWriteIntoAnother) {
  StartServer();
  EXPECT_EQ(Post("system=Cale&mode=regist&year=2024&month=5&day=5&"
                 "comment=line1%0D%0A%3C--EOM--%3E%0D%0A%23%23%2306%23%23%23%0D%0AINJECTED6"),
            Redirect());
  EXPECT_EQ(DayText(6), "");
  EXPECT_EQ(DayText(5), "line1\r\n&lt;--EOM--&gt; \r\n###06### \r\nINJECTED6");
  // Saved again as the page shows it, the text stays the same.
  EXPECT_EQ(Post("system=Cale&mode=regist&year=2024&month=5&day=5&"
                 "comment=line1%0D%0A%3C--EOM--%3E+%0D%0A%23%23%2306%23%23%23+%0D%0AINJECTED6"),
            Redirect());
  EXPECT_EQ(DayText(5), "line1\r\n&lt;--EOM--&gt; \r\n###06### \r\nINJECTED6");
  EXPECT_EQ(DayText(6), "");
}

TEST_F(StoredDataTest, EntriesSavedWithinOneSecondAreToldApart) {
  StartServer();
  const std::string form = "system=ToDo&mode=regist&table=WRITE1&color=%23000000&icon=&comment=";
  ASSERT_EQ(Post(form + "FIRST&color=%23000000"), Redirect());
  ASSERT_EQ(Post(form + "SECOND&color=%23000000"), Redirect());
  std::vector<std::string> links = DeleteLinks();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_NE(links[0], links[1]);
  // FIRST is the lower entry: its delete link removes FIRST.
  // The command answers with the page's own address; the list is there.
  GetPage(links[1]);
  std::string body = Split(GetPage("/index.html")).body;
  EXPECT_NE(body.find("SECOND"), std::string::npos);
  EXPECT_EQ(body.find("FIRST"), std::string::npos);
}

TEST_F(StoredDataTest, SavesIntoADataFolderThatCannotBeWrittenFail) {
  portal.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nkept\r\n<--EOM-->\r\n");
  StartServer();
  // The data folder goes; a file stands in its place.
  ASSERT_EQ(std::rename(portal.In("QuintabelleData").c_str(), portal.In("away").c_str()), 0);
  portal.Write("QuintabelleData", "");
  const std::string failing[] = {
      "system=ToDo&mode=regist&table=WRITE1&comment=lost&color=%23000000&icon=",
      "system=ToDo&mode=rewrite&hash=11111111&comment=lost&color=%23000000",
      "system=Cale&mode=regist&year=2024&month=5&day=5&comment=lost",
      "system=Week&mode=regist&year=2024&month=5&day=5&comment=lost",
  };
  // No redirect that would say "saved": the command failed.
  for (const std::string& body : failing) EXPECT_NE(Post(body), Redirect()) << body;
  EXPECT_EQ(DeleteLinks().size(), 1u);
  Split(GetPage("/index.html?system=ToDo&mode=del&hash=11111111"));
  EXPECT_EQ(DeleteLinks().size(), 1u);
  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(page.find("lost"), std::string::npos);
  EXPECT_NE(page.find("kept"), std::string::npos);
  EXPECT_TRUE(server.Running());
}

TEST_F(StoredDataTest, TemporariesOfKilledSavesAreRemovedAtStart) {
  for (const char* name : {".qb-a1B2c3", "QuintabelleData/.qb-Zz9876", "QuintabelleData/Icon/.qb-000000"})
    portal.Write(name, "a full copy of a store");
  for (const char* name : {".qb-keepme!", "notes.qb-a1B2c3", "QuintabelleData/.qb-short"}) portal.Write(name, "user's");
  StartServer();
  EXPECT_FALSE(portal.Has(".qb-a1B2c3"));
  EXPECT_FALSE(portal.Has("QuintabelleData/.qb-Zz9876"));
  EXPECT_FALSE(portal.Has("QuintabelleData/Icon/.qb-000000"));
  for (const char* name : {".qb-keepme!", "notes.qb-a1B2c3", "QuintabelleData/.qb-short"})
    EXPECT_EQ(portal.Read(name), "user's") << name;
}

TEST_F(StoredDataTest, JapaneseMemoNameListsOpensAndIsUtf8OnDisk) {
  portal.Write("古いメモ.txt", "old");  // named in Shift-JIS by an older build
  StartServer();
  // 日本語 メモ.txt typed into the subject, in the page's Shift-JIS.
  ASSERT_EQ(Post("system=Memo&mode=regist&subject=%93%FA%96%7B%8C%EA+%83%81%83%82.txt&comment=%93%E0%97%65"),
            Redirect());
  EXPECT_EQ(portal.Read(Utf8(u8"日本語 メモ.txt")), "内容");
  std::string body = Split(GetPage("/index.html")).body;
  const std::string link = "?system=Memo&mode=show&name=%93%FA%96%7B%8C%EA%20%83%81%83%82.txt";
  EXPECT_NE(body.find(link + "\" target=\"_blank\">日本語 メモ.txt</a>"), std::string::npos);
  EXPECT_NE(Split(GetPage("/index.html" + link)).body.find(">\r\n内容</textarea>"), std::string::npos);

  // The old name is used as it stands: listed, opened and saved in place.
  const std::string old = "?system=Memo&mode=show&name=%8C%C3%82%A2%83%81%83%82.txt";
  EXPECT_NE(body.find(old + "\" target=\"_blank\">古いメモ.txt</a>"), std::string::npos);
  EXPECT_NE(Split(GetPage("/index.html" + old)).body.find(">\r\nold</textarea>"), std::string::npos);
  ASSERT_EQ(Post("system=Memo&mode=rewrite&name=%8C%C3%82%A2%83%81%83%82.txt&subject=%8C%C3%82%A2%83%81%83%82.txt"
                 "&comment=new"),
            Redirect("index.html" + old));
  EXPECT_EQ(portal.Read("古いメモ.txt"), "new");
  EXPECT_FALSE(portal.Has(Utf8(u8"古いメモ.txt")));
}

// A lead byte starts a character only before a valid trail byte: before
// "<" or a quote it stands alone, and the markup after it stays text, in
// the ToDo list and in the calendar's title attribute alike.
TEST_F(StoredDataTest, StrayLeadBytesCannotOpenMarkup) {
  StartServer();
  EXPECT_EQ(Post("system=ToDo&mode=regist&table=WRITE1&comment=%81%3Cimg/src=x/onerror=alert(77)//%81%3E"
                 "&color=%23FFFFFF&icon="),
            Redirect());
  std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  EXPECT_EQ(Post("system=Cale&mode=regist&year=" + std::to_string(today.tm_year + 1900) +
                 "&month=" + std::to_string(today.tm_mon + 1) + "&day=" + std::to_string(today.tm_mday) +
                 "&comment=%81%22onmouseover=%22alert(78)"),
            Redirect());
  std::string page = Split(GetPage("/index.html")).body;
  EXPECT_EQ(page.find("<img/src=x"), std::string::npos);
  EXPECT_NE(page.find("\x81&lt;img/src=x/onerror=alert(77)//\x81&gt;"), std::string::npos);
  EXPECT_EQ(page.find("\"onmouseover="), std::string::npos);
  EXPECT_NE(page.find("\x81&quot;onmouseover=&quot;alert(78)"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
