/*
 * Tests the request head parser and the incoming request buffer. ParseRequestHead fills a
 * RequestHead: info holds fields cut to fixed capacities, while host, origin, fetchSite,
 * contentLength, hostLines and malformed keep what HeadRefusal needs to choose a status string.
 * IncomingRequest takes bytes through Add, never more than Room(), and reports Reading, Complete
 * or Refused. EndBodyText trims a form body in place.
 */
#include "server/http/request_parser.h"

#include <gtest/gtest.h>

#include "server/http/incoming_request.h"
#include "server/http/request_guard.h"
#include "server/http/response.h"

namespace {

RequestHead Parse(const std::string& block) {
  RequestHead head;
  ParseRequestHead(block, head);
  return head;
}

// Method, target and version are split on blanks or tabs. filePath is the target without its
// leading '/' and without everything from the first '?', and it is not percent-decoded. Method and
// version are cut to 9 bytes. Splitting happens even for lines IsRequestLine refuses.
TEST(ParseRequestHead, SplitsRequestLineAndPath) {
  const struct {
    const char* line;
    const char* method;
    const char* target;
    const char* version;
    const char* filePath;
  } cases[] = {
      {"GET /index.html?system=Cale&mode=edit HTTP/1.1", "GET", "/index.html?system=Cale&mode=edit", "HTTP/1.1", "index.html"},
      {"GET / HTTP/1.0", "GET", "/", "HTTP/1.0", ""},
      {"GET /sub/page.htm HTTP/1.1", "GET", "/sub/page.htm", "HTTP/1.1", "sub/page.htm"},
      {"GET /my%20page.html HTTP/1.1", "GET", "/my%20page.html", "HTTP/1.1", "my%20page.html"},  // not decoded
      {"get /a.html HTTP/1.1", "get", "/a.html", "HTTP/1.1", "a.html"},
      {"POST\t/form.html  HTTP/1.1", "POST", "/form.html", "HTTP/1.1", "form.html"},
      {"GET /a?b?c HTTP/1.1", "GET", "/a?b?c", "HTTP/1.1", "a"},
      {"GET", "GET", "", "", ""},  // the request line alone gives the words
      {"VERYLONGMETHOD /x HTTP/1.1/extra", "VERYLONGM", "/x", "HTTP/1.1/", "x"},  // cut to 9 bytes
  };
  for (const auto& c : cases) {
    RequestHead head = Parse(std::string(c.line) + "\r\nHost: localhost");
    EXPECT_EQ(head.info.method, c.method) << c.line;
    EXPECT_EQ(head.info.target, c.target) << c.line;
    EXPECT_EQ(head.info.version, c.version) << c.line;
    EXPECT_EQ(head.info.filePath, c.filePath) << c.line;
    EXPECT_EQ(head.info.host, "localhost") << c.line;
  }
}

// info fields are capped: target at 1023, filePath at 511 and host at 255. head.host keeps all 400
// bytes so the guard judges the real name, and the 900-byte cookie is kept whole.
TEST(ParseRequestHead, CutsLongFieldsToCapacityButChecksTheWholeHost) {
  std::string path(2000, 'a');
  RequestHead head = Parse("GET /" + path + " HTTP/1.1\r\nHost: " + std::string(400, 'h') +
                           "\r\nCookie: " + std::string(900, 'c'));
  EXPECT_EQ(head.info.target.size(), 1023u);
  EXPECT_EQ(head.info.filePath.size(), 511u);
  EXPECT_EQ(head.info.host.size(), 255u);
  EXPECT_EQ(head.host.size(), 400u);
  EXPECT_EQ(head.info.cookie.size(), 900u);
}

// Cookies of other programs on localhost (any port) come in the same line:
// the session cookie behind them is still there whole.
TEST(ParseRequestHead, SessionCookieBehindLongOtherCookiesIsKept) {
  // Only the tail of info.cookie is checked: it must end with the session cookie unchanged,
  // whatever is kept of the 2000-byte one before it.
  std::string session = "acc=" + std::string(100, 'T');
  RequestHead head = Parse("GET / HTTP/1.1\r\nCookie: other=" + std::string(2000, 'x') + "; " + session);
  ASSERT_GE(head.info.cookie.size(), session.size());
  EXPECT_EQ(head.info.cookie.substr(head.info.cookie.size() - session.size()), session);
}

// Header names match without case but only as the whole name, so X-Forwarded-Host and X-Cookie are
// ignored. Blanks and tabs around values go. Without Content-Length, head.contentLength is -1
// while info.contentLength is 0.
TEST(ParseRequestHead, HeadersAreLinesWithNamesInAnyCase) {
  RequestHead head = Parse(
      "POST /a.html HTTP/1.1\r\nX-Forwarded-Host: other\r\nhOST:localhost:8080  \r\n"
      "X-Cookie: no\r\nCOOKIE: \tacc=12345678\r\ncontent-length: 42\r\n"
      "ORIGIN: http://localhost:8080\r\nsec-fetch-site: same-origin");
  EXPECT_FALSE(head.malformed);
  EXPECT_EQ(head.info.host, "localhost:8080");  // only a line that starts with the name counts
  EXPECT_EQ(head.hostLines, 1);
  EXPECT_EQ(head.info.cookie, "acc=12345678");
  EXPECT_EQ(head.info.contentLength, 42);
  EXPECT_EQ(head.contentLength, 42);
  EXPECT_EQ(head.origin, "http://localhost:8080");
  EXPECT_EQ(head.fetchSite, "same-origin");

  RequestHead bare = Parse("GET / HTTP/1.1");
  EXPECT_EQ(bare.hostLines, 0);
  EXPECT_EQ(bare.info.host, "");
  EXPECT_EQ(bare.info.cookie, "");
  EXPECT_EQ(bare.contentLength, -1);
  EXPECT_EQ(bare.info.contentLength, 0);

  // The first Host line fills info.host. hostLines counts both, which lets HeadRefusal answer 403
  // for a repeated Host.
  RequestHead twice = Parse("GET / HTTP/1.1\r\nHost: localhost\r\nHOST: evil.example");
  EXPECT_EQ(twice.hostLines, 2);
  EXPECT_EQ(twice.info.host, "localhost");

  // A cookie after long other headers is still read.
  RequestHead late = Parse("POST / HTTP/1.1\r\nReferer: " + std::string(3000, 'r') + "\r\nCookie: acc=1");
  // A 3000-byte Referer before it does not keep the Cookie line from being read.
  EXPECT_EQ(late.info.cookie, "acc=1");
}

// A line starting with a blank or tab, a blank before or inside the name, no colon, or an empty
// name marks the head malformed. The 's' literal keeps the NUL byte in the string, and that NUL
// also makes it malformed. An empty value or a colon inside a value is fine.
TEST(ParseRequestHead, LinesThatAreNoHeaderMakeTheRequestMalformed) {
  for (const char* line : {" Host: evil.example", "\tHost: x", "Host : x", "no colon here", ": empty name",
                           "Ho st: x"}) {
    EXPECT_TRUE(Parse(std::string("GET / HTTP/1.1\r\n") + line).malformed) << line;
  }
  using namespace std::string_literals;
  EXPECT_TRUE(Parse("GET /a.html\0.png HTTP/1.1"s).malformed);
  EXPECT_FALSE(Parse("GET / HTTP/1.1\r\nX-Empty:\r\nX-Odd: a:b").malformed);
}

// Exactly METHOD SP target SP HTTP/1.0 or HTTP/1.1; anything else is 400.
TEST(ParseRequestHead, RequestLineIsStrict) {
  // A valid request line is a method of token bytes in any case, one space, a target with no
  // blank, control byte or DEL, one space, and HTTP/1.0 or HTTP/1.1 in capitals. IsRequestLine and
  // the parser's malformed flag must agree on every case.
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"GET / HTTP/1.1", true},
      {"GET /a.html?x=1 HTTP/1.0", true},
      {"POST /index.html HTTP/1.1", true},
      {"PUT / HTTP/1.1", true},  // well formed: 501, not 400
      {"get / HTTP/1.1", true},
      {"GET", false},
      {"GET /", false},
      {"GET / ", false},
      {"GET / FOO", false},
      {"GET / HTTP/9.9", false},
      {"GET / HTTP/1.1 ", false},
      {"GET / http/1.1", false},
      {"GET  / HTTP/1.1", false},
      {" GET / HTTP/1.1", false},
      {"GET\t/ HTTP/1.1", false},
      {"GET /a b HTTP/1.1", false},
      {"GET /a\x7F HTTP/1.1", false},
      {"GET /a\x01 HTTP/1.1", false},
      {"G(T / HTTP/1.1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRequestLine(c.line), c.ok) << c.line;
    RequestHead head = Parse(std::string(c.line) + "\r\nHost: localhost");
    EXPECT_EQ(head.malformed, !c.ok) << c.line;
  }
}

// Only digits count, with no sign. Overflow saturates at INT64_MAX. Blanks around the header value
// are trimmed first, and info.contentLength is clamped to INT32_MAX.
TEST(ParseRequestHead, ContentLengthIsAPlainDecimalNumber) {
  const struct {
    const char* value;
    int64_t expected;
  } cases[] = {
      {"42", 42}, {"0", 0}, {"+5", -1}, {"-3", -1}, {"12abc", -1}, {"abc", -1}, {"", -1},
      {"1 2", -1}, {"99999999999999999999999", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseContentLength(c.value), c.expected) << c.value;
  EXPECT_EQ(Parse("POST / HTTP/1.1\r\nContent-Length:  7 ").contentLength, 7);  // blanks around it go
  EXPECT_EQ(Parse("POST / HTTP/1.1\r\nContent-Length: 99999999999").info.contentLength, INT32_MAX);
}

// HTTP/1.0 may omit Host, but an empty Host or two Host lines gives 403, and a folded line gives
// 400. PUT gives 501. POST needs exactly one valid Content-Length and no Transfer-Encoding. The
// body limit is 16777216 bytes, inclusive.
TEST(HeadRefusal, RefusesBeforeAnyBodyOrModule) {
  const struct {
    const char* head;
    const char* refusal;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: localhost:8080", nullptr},
      {"GET / HTTP/1.0", nullptr},  // no Host at all: an old client
      {"GET / HTTP/1.1\r\nHost: evil.example", kForbidden},
      {"GET / HTTP/1.1\r\nHost:", kForbidden},
      {"GET / HTTP/1.1\r\nHost: localhost\r\nHost: localhost", kForbidden},
      {"GET / HTTP/1.1\r\n Host: localhost", kBadRequest},
      {"PUT / HTTP/1.1\r\nHost: localhost", kNotImplemented},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3", nullptr},
      {"POST / HTTP/1.1\r\nHost: localhost", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: -1", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: x", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\nContent-Length: 3", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\nTransfer-Encoding: chunked", kLengthRequired},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 16777216", nullptr},
      {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 16777217", kPayloadTooLarge},
  };
  for (const auto& c : cases) {
    const char* refusal = HeadRefusal(Parse(c.head));
    // A null result is mapped to "" so that EXPECT_STREQ can compare a pass with a refusal.
    EXPECT_STREQ(refusal == nullptr ? "" : refusal, c.refusal == nullptr ? "" : c.refusal) << c.head;
  }
}

// Feeds the text in pieces of step bytes, as far as the request takes them.
IncomingRequest::State Feed(IncomingRequest& request, const std::string& text, size_t step) {
  // Stops as soon as the state leaves Reading, even if bytes remain. Pieces are never larger than
  // Room(), so Add is never given more than it takes.
  IncomingRequest::State state = IncomingRequest::State::Reading;
  for (size_t at = 0; at < text.size() && state == IncomingRequest::State::Reading;) {
    size_t n = std::min({step, request.Room(), text.size() - at});
    state = request.Add(std::string_view(text).substr(at, n));
    at += n;
  }
  return state;
}

TEST(IncomingRequest, IsWholeAtTheBlankLineOrAtTheEndOfItsBody) {
  // Step sizes 1, 3 and 4096 split the text, including CR LF pairs, at different places; the
  // result must not change.
  for (size_t step : {1u, 3u, 4096u}) {
    IncomingRequest get;
    EXPECT_EQ(Feed(get, "GET /a.html HTTP/1.1\r\nHost: localhost\r\n", step), IncomingRequest::State::Reading);
    // Without the final empty line the GET stays Reading, and the lone CR LF completes it. A
    // bodyless GET leaves no bytes unread.
    EXPECT_EQ(get.Add("\r\n"), IncomingRequest::State::Complete);
    EXPECT_FALSE(get.MayLeaveBytesUnread());

    IncomingRequest post;
    std::string head = "POST /a.html HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\n";
    EXPECT_EQ(Feed(post, head + "mode=", step), IncomingRequest::State::Reading) << step;
    // Room is 10 - 5 = 5, because 'mode=' already filled half the body. Feed then takes only
    // 'x=abc', and '\r\nmore' stays outside the body.
    EXPECT_EQ(post.Room(), 5u);
    EXPECT_EQ(Feed(post, "x=abc\r\nmore", step), IncomingRequest::State::Complete) << step;
    EXPECT_EQ(post.Body(), "mode=x=abc");  // not a byte beyond Content-Length
    EXPECT_TRUE(post.MayLeaveBytesUnread());
  }
}

TEST(IncomingRequest, HeaderBlockIsAtMost16KiB) {
  std::string start = "GET / HTTP/1.1\r\nHost: localhost\r\nX-Pad: ";
  // 'fits' is exactly kHeaderBlockLimit bytes including the final 4-byte CR LF CR LF. 'over' is
  // one byte longer and is refused with kHeaderFieldsTooLarge.
  std::string fits = start + std::string(kHeaderBlockLimit - start.size() - 4, 'x') + "\r\n\r\n";
  IncomingRequest ok;
  EXPECT_EQ(Feed(ok, fits, 5000), IncomingRequest::State::Complete);

  std::string over = start + std::string(kHeaderBlockLimit - start.size() - 3, 'x') + "\r\n\r\n";
  IncomingRequest refused;
  EXPECT_EQ(Feed(refused, over, 5000), IncomingRequest::State::Refused);
  EXPECT_STREQ(refused.Refusal(), kHeaderFieldsTooLarge);
}

// With a 9000-byte Referer fed 1024 bytes at a time, the blank line is found across pieces. The
// body takes 6 of the 7 bytes after it.
TEST(IncomingRequest, BodyStartsAfterTheRealBlankLine) {
  IncomingRequest post;
  std::string text = "POST / HTTP/1.1\r\nHost: localhost\r\nReferer: " + std::string(9000, 'r') +
                     "\r\nContent-Length: 6\r\n\r\na=1&b=2";
  EXPECT_EQ(Feed(post, text, 1024), IncomingRequest::State::Complete);
  EXPECT_EQ(post.Body(), "a=1&b=");
}

// A LF without CR anywhere in the head is refused with kBadRequest at every step size, without
// waiting for a blank line.
TEST(IncomingRequest, BareLineFeedInTheHeaderBlockIsRefusedAtOnce) {
  const char* refused[] = {
      "GET / HTTP/1.1\nHost: localhost\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: localhost\nX-Hidden: 1\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: localhost\r\n\n",
      "GET / HTTP/1.0\n\n",  // never ends for a server that waits for CR LF
  };
  for (const char* text : refused) {
    for (size_t step : {1u, 7u, 4096u}) {
      IncomingRequest request;
      EXPECT_EQ(Feed(request, text, step), IncomingRequest::State::Refused) << text;
      EXPECT_STREQ(request.Refusal(), kBadRequest) << text;
    }
  }
  // A line feed in a form body is the body's own business.
  IncomingRequest post;
  // Once the head ends, a bare LF in the 3-byte body is accepted.
  EXPECT_EQ(Feed(post, "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\na\nb", 2), IncomingRequest::State::Complete);
  EXPECT_FALSE(HasBareLineFeed("a\r\nb\r\n"));
  EXPECT_TRUE(HasBareLineFeed("\n"));
}

TEST(PostBody, EndsAtTheFirstLineEndOrZeroByte) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a=1&b=2\r\n", "a=1&b=2"},
      {"a=1\r\nb=2", "a=1"},
      {"a=1\rb", "a=1\rb"},  // a lone CR stays
      {std::string("a=1\0b", 5), "a=1"},
      {"", ""},
  };
  // Each case is copied because the table is const and EndBodyText changes its argument in place.
  // It cuts at the first CR LF or NUL, and a lone CR stays.
  for (auto c : cases) {
    EndBodyText(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
