// The password manager over HTTP: the login block, the session cookie in
// the login's redirect, the session check, the manager's commands, the
// clipboard copy, the root password change and the logoff.
#include <gtest/gtest.h>

#include <vector>

#include "folder_watch.h"
#include "portal_server.h"

namespace qbtest {
namespace {

const std::string kHead = "<html><head><title>Pass</title></head>\r\n<body>\r\n";

class PassHttpTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html",
                 "<!--qb-->\n<html><head><title>Pass</title></head>\n<body>\n<pass_show>\n</body></html>\n");
    port = FreePort();
    portal.Write("Quintabelle.ini",
                 SettingsText(portal.Path(), port) + "[PASS]\r\nInitialRootPassword=open-sesame\r\n");
    // Copied text goes to a file: the helper takes it on its input.
    ServerOptions options;
    options.clipboardCommand = "tee " + portal.Path() + "/clip.txt";
    ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  }
  std::string Post(const std::string& body, const std::string& token = "") {
    std::string cookie = token.empty() ? "" : "Cookie: acc=" + token + "\r\n";
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() + cookie +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string Redirect(const std::string& target) {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/" + target +
           "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n";
  }
  // The token of a successful login's redirect; empty when it was not one.
  std::string Login(const std::string& password) {
    std::string answer = Post("system=Pass&mode=login&rootpass=" + password);
    std::string start = Redirect("index.html?system=Pass&mode=ShowMgr");
    start.resize(start.size() - 2);
    const std::string cookie = "Set-Cookie: acc=";
    const std::string attributes = "; HttpOnly; SameSite=Strict\r\n\r\n";
    if (answer.rfind(start + cookie, 0) != 0) return "";
    std::string token = answer.substr(start.size() + cookie.size());
    if (token.size() != 100 + attributes.size() || token.substr(100) != attributes) return "";
    return token.substr(0, 100);
  }
  std::string Page(const std::string& target, const std::string& token) {
    return Split(GetPage(target, "Cookie: theme=dark; acc=" + token + "; lang=ja\r\n")).body;
  }
  // Creates the item "Mail" (ID 山田, password "p&w") in the root folder,
  // answered with the page that reloads the manager; its hash, or "".
  std::string CreateMailItem(const std::string& token) {
    EXPECT_EQ(Post("system=Pass&mode=CreateNewItem&ItemName=Mail&Dir=00000000&ID=%8ER%93c&Password=p%26w"
                   "&URL=&Memo=&Icon=",
                   token),
              Redirect("tmp"));
    EXPECT_EQ(Split(GetPage("/tmp")).body.rfind("\r\n<html><head>\r\n", 0), 0u);
    // The tree lists the item under its folder, opened this once.
    std::string tree = Page("/index.html?system=Pass&mode=ShowDir", token);
    size_t link = tree.find("mode=PreviewItems&dir=00000000#");
    EXPECT_NE(tree.find("style=\"display:block;\""), std::string::npos);
    return link == std::string::npos ? std::string() : tree.substr(link + 31, 8);
  }
};

TEST_F(PassHttpTest, LoginSetsTheCookieOnceAndTheSessionOpensTheManager) {
  std::string portalPage = Split(GetPage("/index.html")).body;
  EXPECT_NE(portalPage.find("<pass_show>\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
                            "<input type=hidden name=system value=\"Pass\">\r\n"),
            std::string::npos);

  // The initial password is the configured one.
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=qzv"), Redirect("tmp"));
  EXPECT_EQ(Split(GetPage("/tmp")).body, kHead + "\r\n<p>パスワードが違います。</p></body></html>");
  EXPECT_FALSE(portal.Has("tmp"));
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  EXPECT_FALSE(portal.Has("QuintabelleData/PasswordMgr.log"));

  // With the session the manager's frameset comes; without it the portal
  // page is sent.
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token)
                .rfind("<html><head><title>Pass</title></head>\r\n\r\n<frameset ", 0),
            0u);
  EXPECT_EQ(Split(GetPage("/index.html?system=Pass&mode=ShowMgr")).body, portalPage);

  // The root password change is posted and answered with the page that
  // reloads the manager.
  EXPECT_EQ(Post("system=Pass&mode=RootPassConfig&newpass=n3w&newpassrewrite=n3w", token), Redirect("tmp"));
  std::string reload = Split(GetPage("/tmp")).body;
  EXPECT_EQ(reload.rfind("\r\n<html><head>\r\n<script language=\"JavaScript\">", 0), 0u) << reload;
  EXPECT_EQ(portal.Read("QuintabelleData/PasswordMgr.log").size(), 80u);

  // The cookie went out once: the next redirect has none.
  EXPECT_EQ(Post("system=Pass&mode=logoff"), Redirect("index.html"));
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token), portalPage);

  EXPECT_EQ(Login("open-sesame"), "");
  EXPECT_EQ(Login(""), "");
  std::string next = Login("n3w");
  ASSERT_EQ(next.size(), 100u);
  EXPECT_NE(next, token);
}

TEST_F(PassHttpTest, CommandsChangeTheStoreAndTheCopyAnswersWithNoContent) {
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);

  const struct {
    std::string what;
    std::string clipboard;
  } cases[] = {{"id", "\xE5\xB1\xB1\xE7\x94\xB0"}, {"pass", "p&w"}, {"idpass", "\xE5\xB1\xB1\xE7\x94\xB0p&w"}};
  for (const auto& c : cases) {
    std::string answer = GetPage("/index.html?system=Pass&mode=Copy&obj=" + c.what + "&item=" + hash + "&dir=00000000",
                                 "Cookie: acc=" + token + "\r\n");
    EXPECT_EQ(answer, "HTTP/1.0 204 No Content\r\nX-Content-Type-Options: nosniff\r\n\r\n") << c.what;
    EXPECT_EQ(portal.Read("clip.txt"), c.clipboard) << c.what;
  }
  // The next request is answered as usual.
  EXPECT_NE(Page("/index.html?system=Pass&mode=PreviewItems&dir=00000000", token).find("<b>Mail</b>"),
            std::string::npos);
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ItemDel&dir=00000000&item=" + hash, token).rfind("\r\n<html>", 0), 0u);
  EXPECT_EQ(Page("/index.html?system=Pass&mode=PreviewItems&dir=00000000", token).find("<b>Mail</b>"),
            std::string::npos);
}

// The item's edit page holds its password in plain text: it is answered
// from memory, and no file comes into the portal folder at any moment.
TEST_F(PassHttpTest, ItemEditPageNeverReachesTheDisk) {
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);
  Answer edit = Split(GetPage("/index.html?system=Pass&mode=ShowItemEdit&dir=00000000&item=" + hash,
                              "Cookie: acc=" + token + "\r\n"));
  EXPECT_EQ(edit.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(edit.headers["Content-Type"], "text/html");
  EXPECT_EQ(edit.headers["Content-Length"], std::to_string(edit.body.size()));
  EXPECT_NE(edit.body.find("name=\"Password\" class=\"input_form\" value=\"p&amp;w\">"), std::string::npos)
      << edit.body;
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
  EXPECT_FALSE(portal.Has("tmp"));
  // Nothing is left for a later look at "tmp" either.
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
}

// A form's page waits in memory for the one GET of "tmp" its redirect
// leads to; after that, or after any other page, "tmp" is not found.
TEST_F(PassHttpTest, PostedPageIsAnsweredAtTheNextGetOfTmpOnly) {
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  const std::string wrong = kHead + "\r\n<p>パスワードが違います。</p></body></html>";
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=qzv"), Redirect("tmp"));
  Answer page = Split(GetPage("/tmp"));
  EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(page.headers["Content-Type"], "text/html");
  EXPECT_EQ(page.headers["Content-Length"], std::to_string(wrong.size()));
  EXPECT_EQ(page.body, wrong);
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");

  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=qzv"), Redirect("tmp"));
  EXPECT_EQ(Split(GetPage("/index.html")).status, "HTTP/1.0 200 OK");
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
}

// A form sent after the session ended (15 minutes unused, a logoff, a
// restart) is answered with the page that says so, never with silence.
TEST_F(PassHttpTest, FormWithoutSessionIsAnsweredWithTheErrorPage) {
  const std::string item = "system=Pass&mode=CreateNewItem&ItemName=Mail&Dir=00000000&ID=a&Password=b&URL=&Memo=&Icon=";
  for (const std::string& token : {std::string(), std::string(100, 'x')}) {
    Answer answer = Split(Post(item, token));
    EXPECT_EQ(answer.status, "HTTP/1.0 400 Bad Request") << token;
    EXPECT_NE(answer.body.find("ログイン"), std::string::npos) << answer.body;
  }
  EXPECT_FALSE(portal.Has("QuintabelleData/PasswordMgr.log"));
}

}  // namespace
}  // namespace qbtest
