// Names over HTTP: request paths as a browser encodes them, pages in
// sub-folders, names with characters that Shift-JIS lacks, and a memo
// renamed from its page.
#include <gtest/gtest.h>

#include "portal_server.h"

namespace qbtest {
namespace {

class NamesHttpTest : public PortalServerTest {
 protected:
  std::string Body(const std::string& target) { return Split(GetPage(target)).body; }
  std::string Status(const std::string& target) { return Split(GetPage(target)).status; }
};

TEST_F(NamesHttpTest, PercentEncodedPathsOpenTheFileOfThatName) {
  portal.Write(Utf8(u8"予定.html"), "yotei");
  portal.Write("my page.html", "mine");
  portal.Write(Utf8(u8"QuintabelleData/Icon/ハート.png"), "heart");
  portal.Write("100%.html", "percent");
  portal.Write("a%20b.html", "literal");
  portal.Write("a b+c.html", "plus");
  StartServer();
  // UTF-8, as a browser sends a typed or linked name.
  EXPECT_EQ(Body("/%E4%BA%88%E5%AE%9A.html"), "yotei");
  EXPECT_EQ(Body("/%e4%ba%88%e5%ae%9a.html"), "yotei");
  EXPECT_EQ(Body("/my%20page.html"), "mine");
  EXPECT_EQ(Body("/QuintabelleData/Icon/%E3%83%8F%E3%83%BC%E3%83%88.png"), "heart");
  // Shift-JIS, as links made from stored names carry it.
  EXPECT_EQ(Body("/QuintabelleData/Icon/%83n%81%5B%83g.png"), "heart");
  // "%" itself: encoded, standing alone, and in a name that holds "%20".
  EXPECT_EQ(Body("/100%25.html"), "percent");
  EXPECT_EQ(Body("/100%.html"), "percent");
  EXPECT_EQ(Body("/a%20b.html"), "literal");
  EXPECT_EQ(Body("/a%20b%2Bc.html"), "plus");
  EXPECT_EQ(Status("/nothing%20here.html"), "HTTP/1.0 404 Not Found");
}

TEST_F(NamesHttpTest, DecodedPathsAreCheckedBeforeAFileIsOpened) {
  portal.Write("sub/inner.html", "inner");
  portal.Write("index.html", "index");
  StartServer();
  // Each would reach a file if its decoded "..", "/" or zero byte passed.
  std::string folder = portal.Path().substr(portal.Path().rfind('/') + 1);
  for (const std::string& target :
       {"/%2E%2E/" + folder + "/index.html", "/sub/%2e%2e/%2e%2e/" + folder + "/index.html",
        "/..%2F" + folder + "/index.html", "/%2F" + portal.Path().substr(1) + "/index.html",
        std::string("/index.html%00.png"), std::string("/sub%2F")})
    EXPECT_EQ(Status(target), "HTTP/1.0 404 Not Found") << target;
  EXPECT_EQ(Body("/sub%2Finner.html"), "inner");
}

TEST_F(NamesHttpTest, PagesWithJapaneseNamesLinkAndRedirectToThemselves) {
  portal.Write(Utf8(u8"日記.html"), "<!--qb-->\n<html><head></head><body><endsystem><memo_write></body></html>");
  StartServer();
  const std::string encoded = "%E6%97%A5%E8%A8%98.html";
  std::string page = Body("/" + encoded);
  EXPECT_NE(page.find("<a href=\"./" + encoded + "?system=ENDSYSTEM\">"), std::string::npos);
  EXPECT_NE(page.find("<form method=\"POST\" action=\"./" + encoded + "\">"), std::string::npos);
  EXPECT_EQ(PostTo("/" + encoded, "system=Memo&mode=regist&subject=a.txt&comment=x"), Redirect(encoded));
  EXPECT_EQ(portal.Read("a.txt"), "x");
}

TEST_F(NamesHttpTest, IconLinksFromPagesInSubFoldersReachTheDataFolder) {
  const std::string page = "<!--qb-->\n<html><head></head><body><todo_show1></body></html>";
  portal.Write("index.html", page);
  portal.Write("sub/index.html", page);
  portal.Write("sub/deeper/page.html", page);
  portal.Write("QuintabelleData/Icon/star.png", "star");
  StartServer();
  EXPECT_EQ(PostTo("/sub/", "system=ToDo&mode=regist&table=WRITE1&comment=c&color=%23FFFFFF&icon=star.png"),
            Redirect("sub/index.html"));
  // The portal's own pages keep their link; the others reach the same folder.
  EXPECT_NE(Body("/").find("<img src=\"./QuintabelleData/Icon/star.png\""), std::string::npos);
  EXPECT_NE(Body("/sub/").find("<img src=\"/QuintabelleData/Icon/star.png\""), std::string::npos);
  EXPECT_NE(Body("/sub/deeper/page.html").find("<img src=\"/QuintabelleData/Icon/star.png\""), std::string::npos);
  EXPECT_NE(Body("/sub/index.html?system=ToDo&mode=IconPreview").find("<img src=\"/QuintabelleData/Icon/star.png\""),
            std::string::npos);
  EXPECT_NE(Body("/index.html?system=ToDo&mode=IconPreview").find("<img src=\"./QuintabelleData/Icon/star.png\""),
            std::string::npos);
  // Links to the page itself stay relative: they lead back into sub/.
  EXPECT_NE(Body("/sub/").find("<a href=\"./index.html?system=ToDo&mode=age&hash="), std::string::npos);
}

TEST_F(NamesHttpTest, MemoNamesHoldTheCharacterItselfAndShowIt) {
  portal.Write("index.html", "<!--qb-->\n<html><head></head><body><memo_show></body></html>");
  StartServer();
  // 予定😀♥.txt as a Shift-JIS page posts it: the two as references.
  EXPECT_EQ(PostTo("/index.html", "system=Memo&mode=regist&subject=%97%5C%92%E8%26%23128512%3B%26%239829%3B.txt"
                                  "&comment=x"),
            Redirect("index.html"));
  EXPECT_EQ(portal.Read(Utf8(u8"予定") + "\xF0\x9F\x98\x80\xE2\x99\xA5.txt"), "x");
  EXPECT_FALSE(portal.Has("予定&#128512;&#9829;.txt"));
  std::string list = Body("/");
  EXPECT_NE(list.find(">予定&#128512;&#9829;.txt</a>"), std::string::npos) << list;
  std::string link = "./index.html?system=Memo&mode=show&name=%97%5C%92%E8%26%23128512%3B%26%239829%3B.txt";
  EXPECT_NE(list.find(link), std::string::npos);
  std::string memoPage = Body(link.substr(1));
  EXPECT_NE(memoPage.find("name=subject size=100 value=\"予定&#128512;&#9829;.txt\""), std::string::npos);
  // A memo named so by an older build still opens.
  portal.Write("&#9829;old.txt", "old");
  EXPECT_NE(Body("/index.html?system=Memo&mode=show&name=%26%239829%3Bold.txt").find(">\r\nold</textarea>"),
            std::string::npos);
}

// "dup😀.txt" and a "dup&#128512;.txt" that an older build wrote: two
// memos, each listed, opened, saved, found and deleted under its own name.
TEST_F(NamesHttpTest, AMemoNamedWithAReferenceStaysApartFromTheCharacter) {
  portal.Write("index.html", "<!--qb-->\n<html><head></head><body><memo_show><memo_search></body></html>");
  StartServer();
  ASSERT_EQ(PostTo("/index.html", "system=Memo&mode=regist&subject=dup%26%23128512%3B.txt&comment=smile"),
            Redirect("index.html"));
  portal.Write("dup&#128512;.txt", "older");
  const std::string smile = "name=dup%26%23128512%3B.txt";
  const std::string older = "name=dup%26%2338%3B%23128512%3B.txt";  // its "&" as "&#38;"
  std::string list = Body("/");
  EXPECT_NE(list.find(smile + "\" target=\"_blank\">dup&#128512;.txt</a>"), std::string::npos) << list;
  EXPECT_NE(list.find(older + "\" target=\"_blank\">dup&amp;#38;#128512;.txt</a>"), std::string::npos) << list;
  EXPECT_NE(Body("/index.html?system=Memo&mode=show&" + smile).find(">\r\nsmile</textarea>"), std::string::npos);
  std::string page = Body("/index.html?system=Memo&mode=show&" + older);
  EXPECT_NE(page.find(">\r\nolder</textarea>"), std::string::npos) << page;
  EXPECT_NE(page.find("name=subject size=100 value=\"dup&amp;#38;#128512;.txt\""), std::string::npos) << page;

  // Saved from its page (the subject posts back as shown) and found.
  EXPECT_EQ(PostTo("/index.html", "system=Memo&mode=rewrite&" + older +
                                      "&subject=dup%26%2338%3B%23128512%3B.txt&comment=older+still"),
            Redirect("index.html?system=Memo&mode=show&" + older));
  EXPECT_EQ(portal.Read("dup&#128512;.txt"), "older still");
  EXPECT_EQ(portal.Read("dup\xF0\x9F\x98\x80.txt"), "smile");
  ASSERT_EQ(Split(PostTo("/index.html", "system=Search&query=still")).status, "HTTP/1.1 302 Found");
  std::string found = Body("/tmp");
  EXPECT_NE(found.find(older + "\" target=\"_blank\">dup&amp;#38;#128512;.txt</a>"), std::string::npos) << found;

  // Deleted: the other stays.
  EXPECT_EQ(PostTo("/index.html", "system=Memo&mode=del&" + older), Redirect("index.html"));
  EXPECT_FALSE(portal.Has("dup&#128512;.txt"));
  EXPECT_EQ(portal.Read("dup\xF0\x9F\x98\x80.txt"), "smile");
}

TEST_F(NamesHttpTest, AChangedSubjectRenamesTheMemoThePageWasOpenedFor) {
  portal.Write("index.html", "<!--qb-->\n<html><head></head><body><memo_show></body></html>");
  portal.Write("old.txt", "text");
  portal.Write("taken.txt", "keep");
  StartServer();
  // The browser comes back to the memo page under the new name.
  EXPECT_EQ(PostTo("/index.html", "system=Memo&mode=rewrite&name=old.txt&subject=%90V.txt&comment=changed"),
            Redirect("index.html?system=Memo&mode=show&name=%90V.txt"));
  EXPECT_FALSE(portal.Has("old.txt"));
  EXPECT_EQ(portal.Read(Utf8(u8"新.txt")), "changed");
  // Onto a name that is taken: the next free one; the other memo stays.
  EXPECT_EQ(PostTo("/index.html", "system=Memo&mode=rewrite&name=%90V.txt&subject=taken.txt&comment=moved"),
            Redirect("index.html?system=Memo&mode=show&name=taken%20%282%29.txt"));
  EXPECT_NE(Body("/index.html?system=Memo&mode=show&name=taken%20%282%29.txt")
                .find("メモの名前を「新.txt」から「taken (2).txt」に変えて保存しました。"
                      "同じ名前のメモがあるため、「taken (2).txt」としました。"),
            std::string::npos);
  EXPECT_FALSE(portal.Has(Utf8(u8"新.txt")));
  EXPECT_EQ(portal.Read("taken.txt"), "keep");
  EXPECT_EQ(portal.Read("taken (2).txt"), "moved");
}

}  // namespace
}  // namespace qbtest
