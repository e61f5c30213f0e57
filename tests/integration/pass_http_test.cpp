// The password manager over HTTP: the login block, the session cookie in
// the login's redirect, the session check, the root password change and
// the logoff.
#include <gtest/gtest.h>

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
    ASSERT_TRUE(server.Start(portal.Path(), port)) << server.Stderr();
  }
  std::string Post(const std::string& body) {
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string Redirect(const std::string& target) {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/" + target +
           "\r\nConnection: close\r\n\r\n";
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

  // With the session a manager mode is let in (the error page stands in
  // for pages not built yet); without it the portal page is sent.
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token),
            kHead + "\r\n<p>エラーが発生しました。</p></body></html>");
  EXPECT_EQ(Split(GetPage("/index.html?system=Pass&mode=ShowMgr")).body, portalPage);

  // The root password change answers with the page that reloads the manager.
  std::string reload = Page("/index.html?system=Pass&mode=RootPassConfig&newpass=n3w", token);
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

}  // namespace
}  // namespace qbtest
