// Requests built to slip past the checks: each is answered before any
// module runs. The requests name the stop command (answered yes) or a ToDo
// entry, so a module that ran would end the server, ask on the console or
// write the ToDo store.
#include <gtest/gtest.h>

#include "portal_server.h"

namespace qbtest {
namespace {

// Each case is compared with the whole answer that StatusOnlyAnswer builds from the status, not
// only with its status line.
std::string Refused(const std::string& status) {
  return StatusOnlyAnswer(status);
}

class HostileRequestsTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
    StartServer(WithAnswer("yes"));
  }
  // The address the server listens on, used as the legitimate Host value that the hostile requests
  // pair with a foreign one.
  std::string Local() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST_F(HostileRequestsTest, AreAnsweredBeforeAnyModuleRuns) {
  const std::string stop = "/index.html?system=ENDSYSTEM";
  const std::string todo = "/index.html?system=ToDo&mode=regist&table=WRITE1&comment=x&color=%23FFFFFF&icon=";
  // The 9000-byte pad pushes every header more than 9000 bytes from the start of the block, while
  // the whole block still stays under the 16 KiB limit.
  const std::string pad = "&pad=" + std::string(9000, 'A');
  const std::string host = "Host: " + Local() + "\r\n";
  // The body is 16 bytes, which matches the Content-Length: 16 and the chunk size 10 (hex for 16)
  // used in the POST cases below.
  const std::string body = "system=ENDSYSTEM";
  const std::string padded = "GET " + stop + " HTTP/1.1\r\n" + host + "X-Pad: ";
  // Sizes add up to one byte over the limit: padded.size() plus (16385 - padded.size() - 4) fill
  // bytes plus the 4 bytes of "\r\n\r\n" gives 16385.
  const std::string oversized = padded + std::string(16384 + 1 - padded.size() - 4, 'x') + "\r\n\r\n";
  // Each case holds a label for failure messages, the raw bytes sent, and the exact answer
  // expected back.
  const struct {
    const char* what;
    std::string request;
    std::string answer;
  } cases[] = {
      {"padding pushes the headers back", "GET " + todo + pad + " HTTP/1.1\r\nHost: evil.example\r\nSec-Fetch-Site: cross-site\r\n\r\n", Refused("403 Forbidden")},
      {"padding before a cross-site stop", "GET " + stop + pad + " HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n\r\n", Refused("403 Forbidden")},
      {"host in small letters", "GET " + stop + " HTTP/1.1\r\nhost: evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"host in capitals", "GET " + stop + " HTTP/1.1\r\nHOST: evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"host without a blank", "GET " + stop + " HTTP/1.1\r\nHost:evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"forwarded host first", "GET " + stop + " HTTP/1.1\r\nX-Forwarded-Host: localhost\r\nHost: evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"two hosts", "GET " + stop + " HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"the same host twice", "GET " + stop + " HTTP/1.1\r\n" + host + host + "\r\n", Refused("403 Forbidden")},
      {"host on a continued line", "GET " + stop + " HTTP/1.1\r\nX-A: a\r\n Host: evil.example\r\n\r\n", Refused("400 Bad Request")},
      {"origin in small letters", "GET " + stop + " HTTP/1.1\r\n" + host + "origin: http://evil.example\r\n\r\n", Refused("403 Forbidden")},
      {"fetch site in small letters", "GET " + stop + " HTTP/1.1\r\n" + host + "sec-fetch-site: cross-site\r\n\r\n", Refused("403 Forbidden")},
      {"fetch site with a trailing blank", "GET " + stop + " HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site \r\n\r\n", Refused("403 Forbidden")},
      {"header block of 16 KiB + 1", oversized, Refused("431 Request Header Fields Too Large")},
      {"post without Content-Length", "POST /index.html HTTP/1.1\r\n" + host + "\r\n" + body, Refused("411 Length Required")},
      {"negative Content-Length", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: -16\r\n\r\n" + body, Refused("411 Length Required")},
      {"non-numeric Content-Length", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 16x\r\n\r\n" + body, Refused("411 Length Required")},
      {"chunked body", "POST /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n10\r\n" + body + "\r\n0\r\n\r\n", Refused("411 Length Required")},
      {"chunked with a length", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 16\r\nTransfer-Encoding: chunked\r\n\r\n" + body, Refused("411 Length Required")},
      {"cross-site post", "POST /index.html HTTP/1.1\r\n" + host + "SEC-FETCH-SITE: same-site\r\nContent-Length: 16\r\n\r\n" + body, Refused("403 Forbidden")},
      // The request line is METHOD SP target SP HTTP/1.0 or HTTP/1.1, exactly.
      {"method alone", "GET\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"no version", "GET " + stop + "\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"unknown version word", "GET " + stop + " FOO\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"version 9.9", "GET " + stop + " HTTP/9.9\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"version in small letters", "GET " + stop + " http/1.1\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"two blanks", "GET  " + stop + " HTTP/1.1\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"tab between words", "GET\t" + stop + " HTTP/1.1\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"blank after the version", "GET " + stop + " HTTP/1.1 \r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"a fourth word", "GET " + stop + " HTTP/1.1 x\r\n" + host + "\r\n", Refused("400 Bad Request")},
      {"control byte in the target", "GET " + stop + "\x01 HTTP/1.1\r\n" + host + "\r\n", Refused("400 Bad Request")},
      // No header hides behind a line end that is a bare LF.
      {"bare LF after the request line", "GET " + stop + " HTTP/1.1\n" + host + "\r\n", Refused("400 Bad Request")},
      {"bare LF between headers", "GET " + stop + " HTTP/1.1\r\n" + host + "X-A: a\nHost: evil.example\r\n\r\n", Refused("400 Bad Request")},
      {"bare LF blank line", "GET " + stop + " HTTP/1.1\r\n" + host + "\n", Refused("400 Bad Request")},
      {"bare LFs only", "GET " + stop + " HTTP/1.0\n\n", Refused("400 Bad Request")},
  };
  const std::string store = portal.Read("QuintabelleData/ToDo.log");
  // The cases run in order on one server, so a case that slipped through would disturb every check
  // that follows it.
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(port, c.request), c.answer) << c.what;
    // ASSERT rather than EXPECT, because a stop that reached its module ends the server and every
    // later case would fail only for that reason.
    ASSERT_TRUE(server.Running()) << c.what;
    // Empty stderr shows that no module put its console question.
    EXPECT_EQ(server.Stderr(), "") << c.what;  // no question was asked
    // Compared after every case, so a write is pinned to the case that made it.
    EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), store) << c.what;
  }
  // The same stop, sent plainly, still reaches its module.
  EXPECT_EQ(Split(Exchange(port, "GET " + stop + pad + " HTTP/1.1\r\n" + host + "\r\n")).status,
            "HTTP/1.0 200 OK");
  // The plain stop was answered "yes", so the server must end with status 0 within 5 s, which
  // shows the refused stops would have ended it too.
  EXPECT_EQ(server.WaitExit(5000), 0);
}

// Pairs with the 16385-byte case to show the limit is inclusive: a block of exactly 16384 bytes is
// served.
TEST_F(HostileRequestsTest, HeaderBlockOfExactly16KiBIsServed) {
  std::string head = "GET /index.html HTTP/1.1\r\nHost: " + Local() + "\r\nX-Pad: ";
  // The head plus (16384 - head.size() - 4) fill bytes plus the closing "\r\n\r\n" gives exactly
  // 16384; the ASSERT below checks this.
  std::string request = head + std::string(16384 - head.size() - 4, 'x') + "\r\n\r\n";
  ASSERT_EQ(request.size(), 16384u);
  EXPECT_EQ(Split(Exchange(port, request)).status, "HTTP/1.0 200 OK");
}

TEST_F(HostileRequestsTest, FormPostWithLongHeadersAndACookieIsSaved) {
  // A browser's own headers, a long Referer and a session cookie: over
  // 2 KiB before the body.
  std::string body = "system=ToDo&mode=regist&table=WRITE1&comment=saved&color=%23FFFFFF&icon=";
  // The Origin equals the server's own address and Sec-Fetch-Site is same-origin, so this POST
  // must pass the same-site checks that refuse the hostile ones.
  std::string origin = "http://" + Local();
  std::string request =
      "POST /index.html HTTP/1.1\r\nHost: " + Local() + "\r\nConnection: keep-alive\r\n"
      "Content-Length: " + std::to_string(body.size()) + "\r\nCache-Control: max-age=0\r\n"
      "sec-ch-ua: \"Chromium\";v=\"120\", \"Not?A_Brand\";v=\"8\"\r\nsec-ch-ua-mobile: ?0\r\n"
      "Origin: " + origin + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Upgrade-Insecure-Requests: 1\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0.0.0\r\n"
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "Sec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n"
      "Referer: " + origin + "/index.html?" + std::string(1400, 'r') + "\r\n"
      "Accept-Encoding: gzip, deflate, br\r\nAccept-Language: ja,en-US;q=0.9\r\n"
      "Cookie: acc=" + std::string(100, '7') + "\r\n\r\n" + body;
  // Checks that the headers alone exceed 2 KiB, so a size limit near that would show up as a
  // failed save.
  ASSERT_GT(request.size() - body.size(), 2048u);
  // A saved form is answered with a 302 redirect rather than a 200 page.
  EXPECT_EQ(Split(Exchange(port, request)).status, "HTTP/1.1 302 Found");
  // The new entry is stored as CRLF-separated lines: table, then comment, then the <--EOM--> end
  // marker.
  EXPECT_NE(portal.Read("QuintabelleData/ToDo.log").find("\r\nWRITE1\r\nsaved\r\n<--EOM-->"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
