#include "server/core/request_parser.h"

#include <gtest/gtest.h>

namespace {

RequestInfo Parse(const std::string& text) {
  RequestInfo request;
  ParseRequest(request, text);
  return request;
}

TEST(ParseRequest, SplitsRequestLineAndPath) {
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
      {"GET", "GET", "Host:", "localhost", "ost:"},  // words run on into the headers
      {"VERYLONGMETHOD /x HTTP/1.1/extra", "VERYLONGM", "/x", "HTTP/1.1/", "x"},  // cut to 9 bytes
  };
  for (const auto& c : cases) {
    RequestInfo r = Parse(std::string(c.line) + "\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(r.method, c.method) << c.line;
    EXPECT_EQ(r.target, c.target) << c.line;
    EXPECT_EQ(r.version, c.version) << c.line;
    EXPECT_EQ(r.filePath, c.filePath) << c.line;
  }
}

TEST(ParseRequest, CutsLongFieldsToCapacity) {
  std::string path(2000, 'a');
  RequestInfo r = Parse("GET /" + path + " HTTP/1.1\r\nHost: " + std::string(400, 'h') +
                        "\r\nCookie: " + std::string(900, 'c') + "\r\n\r\n");
  EXPECT_EQ(r.target.size(), 1023u);
  EXPECT_EQ(r.filePath.size(), 511u);
  EXPECT_EQ(r.host.size(), 255u);
  EXPECT_EQ(r.cookie.size(), 767u);
}

TEST(ParseRequest, ReadsHeadersAnywhereInTheText) {
  RequestInfo r = Parse(
      "POST /a.html HTTP/1.1\r\nX-Forwarded-Host: other\r\nHost: localhost:8080\r\n"
      "Cookie: acc=12345678\r\nContent-Length: 42\r\n\r\nbody");
  EXPECT_EQ(r.host, "other");  // the first occurrence of "Host: " wins
  EXPECT_EQ(r.cookie, "acc=12345678");
  EXPECT_EQ(r.contentLength, 42);

  RequestInfo bare = Parse("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(bare.host, "");
  EXPECT_EQ(bare.cookie, "");
  EXPECT_EQ(bare.contentLength, 0);

  RequestInfo lower = Parse("GET / HTTP/1.1\r\nhost: localhost\r\n\r\n");
  EXPECT_EQ(lower.host, "");  // the name is matched exactly as written

  RequestInfo unterminated = Parse("GET / HTTP/1.1\r\nHost: localhost");
  EXPECT_EQ(unterminated.host, "localhost");
}

TEST(ParseRequest, ReadsContentLengthLikeADecimalInteger) {
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"42", 42}, {"  7", 7}, {"+5", 5}, {"-3", -3}, {"12abc", 12}, {"abc", 0}, {"", 0},
      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) {
    RequestInfo r = Parse(std::string("POST / HTTP/1.1\r\nContent-Length: ") + c.value + "\r\n\r\n");
    EXPECT_EQ(r.contentLength, c.expected) << c.value;
  }
}

TEST(ParseRequest, TextEndsAtItsFirstZeroByte) {
  using namespace std::string_literals;
  RequestInfo r = Parse("GET /a.html HTTP/1.1\r\n\0Host: x\r\n\r\n"s);
  EXPECT_EQ(r.filePath, "a.html");
  EXPECT_EQ(r.host, "");
}

TEST(PostBody, TakesBytesAfterTheBlankLineUpToContentLength) {
  bool found = false;
  std::string text = "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nmode=regist";
  EXPECT_EQ(BodyInRequestText(text, 5, found), "mode=");
  EXPECT_TRUE(found);
  EXPECT_EQ(BodyInRequestText(text, 100, found), "mode=regist");
  EXPECT_EQ(BodyInRequestText(text, 0, found), "");
  EXPECT_EQ(BodyInRequestText("POST / HTTP/1.1\r\nContent-Length: 5\r\n", 5, found), "");
  EXPECT_FALSE(found);

  // The blank line must end within the first 1024 bytes; the body bytes
  // that arrived with it may lie beyond them.
  std::string head = "POST / HTTP/1.1\r\nX: " + std::string(1000, 'x');
  head.resize(1020);
  EXPECT_EQ(BodyInRequestText(head + "\r\n\r\n" + std::string(3000, 'b'), 3000, found).size(), 3000u);
  EXPECT_TRUE(found);
  EXPECT_EQ(BodyInRequestText(head + "x\r\n\r\nbody", 4, found), "");
  EXPECT_FALSE(found);
}

TEST(PostBody, HeaderBlockEndsAtTheBlankLine) {
  EXPECT_EQ(HeaderBlock("GET / HTTP/1.1\r\nHost: a\r\n\r\nOrigin: b"), "GET / HTTP/1.1\r\nHost: a");
  EXPECT_EQ(HeaderBlock("GET / HTTP/1.1\r\nHost: a"), "GET / HTTP/1.1\r\nHost: a");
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
  for (auto c : cases) {
    EndBodyText(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
