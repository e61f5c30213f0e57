// The stop link and the stop command.
#include <gtest/gtest.h>

#include "portal_server.h"

namespace qbtest {
namespace {

// The page holds the qb mark and an endsystem tag; kPage is what the server serves for it, the tag
// kept and a stop link to the same page with system=ENDSYSTEM put after it.
class StopTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<p><endsystem></p>\n");
  }
  const std::string kPage =
      "<!--qb-->\n<p><endsystem><a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a></p>\n";
  // The server asks this on stderr; the answer given through WithAnswer follows after one space.
  const std::string kQuestion = Utf8(u8"quintabelle: Quintabelleを終了しますか？");
};

TEST_F(StopTest, AnswerNoKeepsServingAndLeadsBackToThePage) {
  StartServer(WithAnswer("no"));
  EXPECT_EQ(Split(GetPage("/index.html")).body, kPage);
  // The redirect leaves the stop command out of the address: a reload
  // does not ask again.
  EXPECT_EQ(GetPage("/index.html?system=ENDSYSTEM"), Redirect("index.html"));
  EXPECT_NE(server.Stderr().find(kQuestion + " no"), std::string::npos);
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(Split(GetPage("/index.html")).body, kPage);
}

TEST_F(StopTest, AnswerYesSaysQuintabelleHasEndedThenEnds) {
  StartServer(WithAnswer("yes"));
  Answer answer = Split(GetPage("/index.html?system=ENDSYSTEM"));
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(answer.headers["Content-Type"], "text/html");
  EXPECT_NE(answer.body.find("<h1>Quintabelleを終了しました</h1>"), std::string::npos);
  // The ended page carries no stop link of its own.
  EXPECT_EQ(answer.body.find("ENDSYSTEM"), std::string::npos);
  EXPECT_EQ(server.WaitExit(5000), 0);
  EXPECT_NE(server.Stderr().find(kQuestion + " yes"), std::string::npos);
}

// The stop command comes in the POST body: the connection yields no bytes at all, yet the server
// still exits with status 0.
TEST_F(StopTest, StopByPostGetsNoAnswer) {
  StartServer(WithAnswer("yes"));
  std::string answer = Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                                          "Content-Length: 16\r\n\r\nsystem=ENDSYSTEM");
  EXPECT_EQ(answer, "");
  EXPECT_EQ(server.WaitExit(5000), 0);
}

// Lower case, a longer value, another key ending in system and another key with the right value
// all leave the page as served and never reach the question, so stderr stays empty.
TEST_F(StopTest, OnlyTheExactSystemNameReachesAModule) {
  StartServer(WithAnswer("yes"));
  for (const char* query : {"system=endsystem", "system=ENDSYSTEMX", "xsystem=", "mode=ENDSYSTEM"})
    EXPECT_EQ(Split(GetPage(std::string("/index.html?") + query)).body, kPage) << query;
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(server.Stderr(), "");
}

}  // namespace
}  // namespace qbtest
