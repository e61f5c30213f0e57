// Memos over HTTP: saving, the list on the portal page, the memo page and
// saving it again from there.
#include <gtest/gtest.h>

#include <vector>

#include "folder_watch.h"
#include "portal_server.h"

namespace qbtest {
namespace {

class MemoHttpTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<html><head></head>\n<body>\n<memo_show>\n</body></html>\n");
  }
  std::string Post(const std::string& body) {
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  // A saved command's answer: back to the portal page.
  std::string Redirect() const {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) +
           "/index.html\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n";
  }
};

TEST_F(MemoHttpTest, SavedMemoIsListedShownAndSavedAgain) {
  StartServer();
  EXPECT_NE(Split(GetPage("/index.html")).body.find("<memo_show><p>現在保存されたメモはありません。</p>"),
            std::string::npos);
  EXPECT_EQ(Post("system=Memo&mode=regist&subject=my+memo.txt&comment=%93%FA%96%7B%0D%0Aa+b"), Redirect());
  EXPECT_EQ(portal.Read("my memo.txt"), "日本\r\na b");
  // The page that follows says so, once; the terminal gets nothing.
  std::string link = "<a href=\"./index.html?system=Memo&mode=show&name=my%20memo.txt\" target=\"_blank\">"
                     "my memo.txt</a><br>\r\n";
  EXPECT_NE(Split(GetPage("/index.html")).body.find("<memo_show><p class=\"qb_notice\"><b>メモ「my memo.txt」を保存しました。</b></p>\r\n" + link),
            std::string::npos);
  EXPECT_EQ(server.Stderr().find(Utf8(u8"メモを保存しました。")), std::string::npos);
  EXPECT_NE(Split(GetPage("/index.html")).body.find("<memo_show>" + link), std::string::npos);
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  Answer page = Split(GetPage("/index.html?system=Memo&mode=show&name=my%20memo.txt"));
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
  EXPECT_EQ(page.headers["Content-Type"], "text/html");
  EXPECT_NE(page.body.find("<input type=hidden name=name value=\"my memo.txt\">"), std::string::npos);
  EXPECT_NE(page.body.find("class=\"input_form\">\r\n日本\r\na b</textarea>"), std::string::npos);
  EXPECT_FALSE(portal.Has("tmp"));

  // The page's 編集 button posts "rewrite" with the memo's name: it
  // replaces that memo, and the browser comes back to the memo page.
  std::string memoPage = "index.html?system=Memo&mode=show&name=my%20memo.txt";
  EXPECT_EQ(Post("system=Memo&mode=rewrite&name=my+memo.txt&subject=my+memo.txt&comment=changed"),
            Redirect().replace(Redirect().find("index.html"), 10, memoPage));
  EXPECT_EQ(portal.Read("my memo.txt"), "changed");
  EXPECT_NE(Split(GetPage("/" + memoPage)).body.find("<p class=\"qb_notice\"><b>メモ「my memo.txt」を保存しました。</b></p>"),
            std::string::npos);
  // The new-memo form never replaces one.
  EXPECT_EQ(Post("system=Memo&mode=regist&subject=my+memo.txt&comment=second"), Redirect());
  EXPECT_EQ(portal.Read("my memo.txt"), "changed");
  EXPECT_EQ(portal.Read("my memo (2).txt"), "second");
  // Refused names are answered with the reason and write nothing.
  EXPECT_EQ(Split(Post("system=Memo&mode=regist&subject=..%2Fout.txt&comment=x")).status, "HTTP/1.0 400 Bad Request");
  EXPECT_EQ(Split(Post("system=Memo&mode=regist&subject=a%5Cb.txt&comment=x")).status, "HTTP/1.0 400 Bad Request");
  EXPECT_FALSE(portal.Has("a\\b.txt"));
  EXPECT_TRUE(server.Running());
}

// A name Windows cannot hold is refused on every system with the error
// page that says which names are not allowed; nothing is written.
TEST_F(MemoHttpTest, NamesWindowsCannotHoldAreRefusedWithTheReason) {
  StartServer();
  for (const char* subject : {"a%3Fb", "con", "LPT1.txt", "a%7Cb", "%22q%22"}) {
    Answer answer = Split(Post(std::string("system=Memo&mode=regist&subject=") + subject + "&comment=kept"));
    EXPECT_EQ(answer.status, "HTTP/1.0 400 Bad Request") << subject;
    EXPECT_NE(answer.body.find("CON・PRN・AUX・NUL"), std::string::npos) << subject;
    EXPECT_NE(answer.body.find("kept"), std::string::npos) << subject;  // the typed text comes back
  }
  for (const char* name : {"a?b.txt", "con.txt", "LPT1.txt", "a|b.txt", "\"q\".txt"}) EXPECT_FALSE(portal.Has(name));
  // A Japanese name whose second byte is that of "|" is no such name.
  EXPECT_EQ(Post("system=Memo&mode=regist&subject=%83%7C%81%5B%83g&comment=x"), Redirect());
  EXPECT_TRUE(server.Running());
}

// The memo page's 削除 button posts the memo's name; the file goes and the
// browser returns to the page, where the memo is no longer listed.
TEST_F(MemoHttpTest, TheMemoPageDeletesItsMemo) {
  portal.Write("買い物 メモ+1.txt", "milk");
  portal.Write("other.txt", "stays");
  StartServer();
  std::string page = Split(GetPage("/index.html?system=Memo&mode=show&name=%94%83%82%A2%95%A8%20%83%81%83%82%2B1.txt")).body;
  EXPECT_NE(page.find("<input type=hidden name=mode value=\"del\">"), std::string::npos);
  EXPECT_NE(page.find("onsubmit=\"return confirm("), std::string::npos);
  // As the browser encodes the hidden name: a blank as "+", the "+" as %2B.
  EXPECT_EQ(Post("system=Memo&mode=del&name=%94%83%82%A2%95%A8+%83%81%83%82%2B1.txt"), Redirect());
  EXPECT_FALSE(portal.Has("買い物 メモ+1.txt"));
  EXPECT_EQ(portal.Read("other.txt"), "stays");
  // The page that follows names the deleted memo, once.
  std::string listed = Split(GetPage("/index.html")).body;
  EXPECT_NE(listed.find("<p class=\"qb_notice\"><b>メモ「買い物 メモ+1.txt」を削除しました。</b></p>"), std::string::npos);
  listed = Split(GetPage("/index.html")).body;
  EXPECT_EQ(listed.find("買い物"), std::string::npos);
  EXPECT_NE(listed.find(">other.txt</a>"), std::string::npos);
}

TEST_F(MemoHttpTest, MemoNamesCannotInjectMarkup) {
  portal.Write("<b>x\".txt", "t");
  StartServer();
  std::string body = Split(GetPage("/index.html")).body;
  EXPECT_EQ(body.find("<b>x"), std::string::npos);
  EXPECT_NE(body.find("name=%3Cb%3Ex%22.txt\" target=\"_blank\">&lt;b&gt;x&quot;.txt</a>"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
