// Answers to requests: files, status answers, checks before any module.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "portal_server.h"

namespace qbtest {
namespace {

// Every test here runs against the files this fixture writes. Several tests write more files after
// the server has started and still expect them to be answered.
class AnswersTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("plain.html", "<html>plain</html>\n");
    portal.Write("photo.JPG", "not really a jpeg");
    portal.Write("sound.wav", "RIFF");
    portal.Write("page.htm", "<p>htm</p>");
    // The name holds a literal "%20". The check below shows that a target's escapes are not
    // decoded before the file is looked up.
    portal.Write("my%20page.html", "percent name");
    StartServer();
  }
};

TEST_F(AnswersTest, PlainFileIsSentWithItsTypeAndLength) {
  std::string raw = GetPage("/plain.html");
  // regex_match must cover the whole answer, so the header order and the body are fixed too.
  // Content-Length is 19: "<html>plain</html>" is 18 bytes, plus the line end. The seconds field
  // allows values up to 69, so a leap second also matches.
  std::regex shape(
      "HTTP/1\\.0 200 OK\r\n"
      "Content-Length: 19\r\n"
      "Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|"
      "Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT\r\n"
      "Connection: close\r\n"
      "Content-Type: text/html\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "\r\n"
      "<html>plain</html>\n");
  EXPECT_TRUE(std::regex_match(raw, shape)) << raw;
}

// Only .htm and .html give text/html here. .JPG and .wav fall back to text/plain, and a query
// string does not change the type.
TEST_F(AnswersTest, ContentTypeFollowsTheExtension) {
  const struct {
    const char* target;
    const char* type;
  } cases[] = {
      {"/photo.JPG", "text/plain"},
      {"/sound.wav", "text/plain"},
      {"/page.htm", "text/html"},
      {"/plain.html?a=b", "text/html"},
  };
  for (const auto& c : cases) {
    Answer answer = Split(GetPage(c.target));
    EXPECT_EQ(answer.status, "HTTP/1.0 200 OK") << c.target;
    EXPECT_EQ(answer.headers["Content-Type"], c.type) << c.target;
  }
  EXPECT_EQ(Split(GetPage("/my%20page.html")).body, "percent name");  // not decoded
}

TEST_F(AnswersTest, NotFoundForMissingFoldersAndOutsidePaths) {
  portal.Write("QuintabelleData/inside.txt", "data");
  // "/" is refused because this portal has no index.html yet. The encoded "%2F" slashes stay part
  // of one name instead of becoming steps.
  for (const char* target : {"/missing.html", "/", "/QuintabelleData", "/../etc/passwd",
                             "/QuintabelleData/../plain.html", "//etc/passwd", "/sub%2F..%2Fx"}) {
    EXPECT_EQ(GetPage(target), StatusOnlyAnswer("404 Not Found"))
        << target;
  }
  // The data folder's files are never sent (see OnlyTheUserTest).
  EXPECT_EQ(Split(GetPage("/QuintabelleData/inside.txt")).status, "HTTP/1.0 404 Not Found");
}

// A path is at most 511 bytes: a longer one is refused, never cut to the
// name of another file and served.
TEST_F(AnswersTest, PathsOverTheirCapacityAreRefusedNotCut) {
  // The steps make 500 bytes. Counted without the leading "/", the first target is 515 bytes, and
  // its first 511 bytes would be ".../plain.html", another file that exists. So a cut path would
  // serve the wrong page.
  portal.Write("plain.html.bak", "an old copy");
  std::string steps;
  for (int i = 0; i < 250; ++i) steps += "./";
  EXPECT_EQ(GetPage("/" + steps + "/plain.html.bak"), StatusOnlyAnswer("414 URI Too Long"));
  EXPECT_EQ(Split(GetPage("/" + steps + "plain.html")).body, "<html>plain</html>\n");  // 510 bytes
  EXPECT_EQ(Split(GetPage("/" + steps + "/plain.html")).body, "<html>plain</html>\n");  // 511 bytes
}

// The address without a page opens the folder's index.html, rendered, and
// its links lead back into that folder.
TEST_F(AnswersTest, FolderAddressesServeTheirIndexPage) {
  // The expected bodies keep the "<endsystem>" marker and add after it a relative link to
  // "./index.html?system=ENDSYSTEM". In "/sub/" that link stays inside sub.
  portal.Write("index.html", "<!--qb-->\n<p><endsystem></p>\n");
  portal.Write("sub/index.html", "<!--qb-->\n<p>sub <endsystem></p>\n");
  const struct {
    const char* target;
    const char* body;
  } cases[] = {
      {"/", "<!--qb-->\n<p><endsystem><a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a></p>\n"},
      {"/?x=1", "<!--qb-->\n<p><endsystem><a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a></p>\n"},
      {"/sub/", "<!--qb-->\n<p>sub <endsystem><a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a></p>\n"},
  };
  for (const auto& c : cases) {
    Answer answer = Split(GetPage(c.target));
    EXPECT_EQ(answer.status, "HTTP/1.0 200 OK") << c.target;
    EXPECT_EQ(answer.headers["Content-Type"], "text/html") << c.target;
    EXPECT_EQ(answer.body, c.body) << c.target;
  }
  // A folder without an index page, and a folder named without its "/".
  EXPECT_EQ(Split(GetPage("/QuintabelleData/")).status, "HTTP/1.0 404 Not Found");
  // sub is a folder, so only the form with the trailing "/" gets its index page.
  EXPECT_EQ(Split(GetPage("/sub")).status, "HTTP/1.0 404 Not Found");
}

TEST_F(AnswersTest, OtherMethodsAreNotImplemented) {
  // The lowercase "get" is refused, so the method is matched by case. HEAD is refused as well.
  for (const char* method : {"PUT", "DELETE", "HEAD", "get", "OPTIONS"}) {
    EXPECT_EQ(Exchange(port, std::string(method) + " /plain.html HTTP/1.1\r\n" + HostHeader() + "\r\n"),
              StatusOnlyAnswer("501 Not Implemented"))
        << method;
  }
}

TEST_F(AnswersTest, ForeignHostNamesAreForbidden) {
  const std::string forbidden = StatusOnlyAnswer("403 Forbidden");
  // "localhost.evil.example:80" shows that a name which only begins with localhost is not enough.
  for (const char* host : {"evil.example", "localhost.evil.example:80", "192.168.1.5"}) {
    EXPECT_EQ(Exchange(port, std::string("GET /plain.html HTTP/1.1\r\nHost: ") + host + "\r\n\r\n"),
              forbidden)
        << host;
  }
  // Host names match regardless of case, and the port number is ignored.
  for (const char* host : {"localhost", "LOCALHOST:1", "[::1]:8080", "127.0.0.1"}) {
    EXPECT_EQ(Split(Exchange(port, std::string("GET /plain.html HTTP/1.1\r\nHost: ") + host + "\r\n\r\n")).status,
              "HTTP/1.0 200 OK")
        << host;
  }
  // Without a Host header the page is still served.
  EXPECT_EQ(Split(Exchange(port, "GET /plain.html HTTP/1.0\r\n\r\n")).status, "HTTP/1.0 200 OK");
}

TEST_F(AnswersTest, CrossSiteCommandsAreForbidden) {
  const std::string forbidden = StatusOnlyAnswer("403 Forbidden");
  std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n";
  // Commands (a "system" field) coming from another site, or from a foreign Origin, are refused. A
  // POST marked same-site is refused as well.
  EXPECT_EQ(GetPage("/plain.html?system=ENDSYSTEM", "Sec-Fetch-Site: cross-site\r\n"), forbidden);
  EXPECT_EQ(GetPage("/plain.html?system=Cale", "Origin: http://evil.example\r\n"), forbidden);
  EXPECT_EQ(PostTo("/plain.html", "system=ENDSYSTEM", "Sec-Fetch-Site: same-site\r\n"), forbidden);
  // The server is still running, so the refused ENDSYSTEM was never carried out.
  EXPECT_TRUE(server.Running());
  // The same headers on a plain page view, or a same-origin command, pass.
  EXPECT_EQ(Split(GetPage("/plain.html", "Sec-Fetch-Site: cross-site\r\n")).status, "HTTP/1.0 200 OK");
  EXPECT_EQ(Split(GetPage("/plain.html?system=Cale", origin + "Sec-Fetch-Site: same-origin\r\n")).status,
            "HTTP/1.0 200 OK");
}

TEST_F(AnswersTest, PostAnswers) {
  // No module takes these: an existing page gets no answer at all, a
  // missing one the not-found answer.
  EXPECT_EQ(PostTo("/plain.html", "system=Cale"), "");
  EXPECT_EQ(PostTo("/none.html", ""), StatusOnlyAnswer("404 Not Found"));
  // Too large a form is refused unread, with a page that says so.
  Answer tooLarge = Split(Exchange(port, "POST /plain.html HTTP/1.1\r\n" + HostHeader() +
                                             "Content-Length: 16777217\r\n\r\n"));
  EXPECT_EQ(tooLarge.status, "HTTP/1.0 413 Payload Too Large");
  EXPECT_NE(tooLarge.body.find("送信された内容が大きすぎるため、受け取りませんでした"), std::string::npos);
  EXPECT_NE(tooLarge.body.find("<a href=\"./plain.html\" target=\"_top\">"), std::string::npos);
  EXPECT_TRUE(server.Running());
}

TEST_F(AnswersTest, OnlyTheLoopbackAddressIsServed) {
  int fd = Connect(port, "127.0.0.2");
  ASSERT_GE(fd, 0);
  std::string request = "GET /plain.html HTTP/1.1\r\n" + HostHeader() + "\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  bool closed = false;
  EXPECT_EQ(ReadAll(fd, 5000, &closed), "");
  EXPECT_TRUE(closed);
  close(fd);
  EXPECT_EQ(Split(GetPage("/plain.html")).status, "HTTP/1.0 200 OK");
}

TEST_F(AnswersTest, IdleConnectionsHoldNobodyAndAreClosedAfterTenSeconds) {
  int idle = Connect(port);
  ASSERT_GE(idle, 0);
  int partial = Connect(port);
  ASSERT_GE(partial, 0);
  // 26 bytes is exactly the request line and its CRLF, so the header block is left open.
  send(partial, "GET /plain.html HTTP/1.1\r\n", 26, MSG_NOSIGNAL);  // no blank line yet
  // Neither the idle connection nor the half-sent one stops other clients from being served.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Split(GetPage("/plain.html")).status, "HTTP/1.0 200 OK");
  bool closed = false;
  // The 15-second wait leaves room beyond the ten seconds in the test name.
  EXPECT_EQ(ReadAll(idle, 15000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(ReadAll(partial, 5000, &closed), "");
  EXPECT_TRUE(closed);
  close(idle);
  close(partial);
}

TEST_F(AnswersTest, RequestTextMayArriveInPieces) {
  // The request is split in the middle of the path and between the header lines.
  std::string answer = Exchange(port, {"GET /plain", ".html HTTP/1.1\r\n", HostHeader(), "\r\n"}, 50);
  EXPECT_EQ(Split(answer).body, "<html>plain</html>\n");
}

TEST_F(AnswersTest, LongTargetsAndHeaderBlocksAreReadWhole) {
  // The target is far over the 511-byte path limit, but the excess lies in the query, so the page
  // is still served.
  std::string target = "/plain.html?system=Cale&pad=" + std::string(9000, 'x');
  EXPECT_EQ(Split(Exchange(port, "GET " + target + " HTTP/1.1\r\n" + HostHeader() + "\r\n")).status,
            "HTTP/1.0 200 OK");
  // The body of a form starts after the real blank line, however far in.
  std::string filler = "X-Filler: " + std::string(9000, 'x') + "\r\n";
  // Content-Length 16 matches "system=ENDSYSTEM" exactly. The empty answer shows that the form was
  // read after the long filler header.
  EXPECT_EQ(Exchange(port, "POST /plain.html HTTP/1.1\r\n" + HostHeader() + "Content-Length: 16\r\n" +
                               filler + "\r\nsystem=ENDSYSTEM"),
            "");
  EXPECT_TRUE(server.Running());  // the stop question was answered no
  // Stderr holds the stop question that ENDSYSTEM prompts.
  EXPECT_NE(server.Stderr().find("Quintabelle"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
