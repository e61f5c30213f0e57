/*
 * Checks the helpers that build HTTP answers. ContentTypeFor and IconContentType map a file name
 * to a media type. OkHeaders and RedirectHeaders build exact header text. StatusAnswer,
 * NoContentAnswer and OtherUserAnswer each fill an Outgoing's head. The tests are table loops that
 * tag each failure with the input, so a failing row names itself.
 */
#include "server/http/response.h"

#include <gtest/gtest.h>

namespace {

// ContentTypeFor matches the text after the last "." exactly and case-sensitively, and a name with
// no "." is matched whole, so "tmp" and "html" give text/html. Any unknown or empty extension
// falls back to text/plain.
TEST(ContentTypeFor, MapsExtensionsExactly) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"index.html", "text/html"}, {"a.htm", "text/html"}, {"tmp", "text/html"},
      {"x.tmp", "text/html"},      {"memo.txt", "text/plain"}, {"a.xml", "text/xml"},
      {"s.css", "text/css"},       {"p.jpg", "image/jpeg"},  {"p.jpeg", "image/jpeg"},
      {"p.gif", "image/gif"},      {"p.png", "image/png"},   {"s.wave", "audio/wav"},
      {"s.mp3", "audio/mpeg"},     {"s.midi", "audio/midi"}, {"s.mid", "audio/mid"},
      {"v.mpeg", "video/mpeg"},    {"v.mpg", "video/mpeg"},  {"a.zip", "application/zip"},
      {"d.pdf", "application/pdf"}, {"f.swf", "application/x-shockwave-flash"},
      {"P.JPG", "text/plain"},     // case-sensitive
      {"s.wav", "text/plain"},     // only "wave" is a sound
      {"a.tar.gz", "text/plain"},  // the last "." counts
      {"html", "text/html"},       // no "." : the whole name is the extension
      {"noext", "text/plain"},     {"", "text/plain"},
      {"page.html.bak", "text/plain"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ContentTypeFor(c.name), c.type) << c.name;
}

// The header order is fixed, ending in nosniff and a blank line, and the status line is HTTP/1.0,
// while the redirects below use HTTP/1.1.
TEST(Response, OkHeadersCarryLengthDateAndType) {
  // 2024-01-05 12:34:56 UTC, a Friday.
  EXPECT_EQ(OkHeaders(1234, 1704458096, "text/html"),
            "HTTP/1.0 200 OK\r\n"
            "Content-Length: 1234\r\n"
            "Date: Fri, 05 Jan 2024 12:34:56 GMT\r\n"
            "Connection: close\r\n"
            "Content-Type: text/html\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "\r\n");
}

TEST(Response, RedirectCarriesTheCookieOnlyWhenGiven) {
  EXPECT_EQ(RedirectHeaders("localhost:8080", "index.html", nullptr),
            "HTTP/1.1 302 Found\r\nLocation: http://localhost:8080/index.html\r\n"
            "Connection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n");
  std::string cookie = "12345678";
  // When a cookie is given, Set-Cookie comes last, after nosniff, as acc=<value> with HttpOnly and
  // SameSite=Strict.
  EXPECT_EQ(RedirectHeaders("", "tmp", &cookie),
            "HTTP/1.1 302 Found\r\nLocation: http:///tmp\r\nConnection: close\r\n"
            "X-Content-Type-Options: nosniff\r\nSet-Cookie: acc=12345678; HttpOnly; SameSite=Strict\r\n\r\n");
}

// Icons go out as the images they are; a name that is no image's is never
// a page, whatever an older build let it be called.
TEST(Response, IconsGoOutWithTheirImageType) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.png", "image/png"},   {"a.PNG", "image/png"},    {"b.JPeG", "image/jpeg"}, {"b.jpg", "image/jpeg"},
      {"c.ico", "image/x-icon"}, {"d.webp", "image/webp"}, {"e.bmp", "image/bmp"},   {"f.Gif", "image/gif"},
      {"x.html", "application/octet-stream"}, {"noext", "application/octet-stream"},
      {"a.png.html", "application/octet-stream"},
  };
  // Unlike ContentTypeFor, IconContentType ignores case and knows more image kinds. Only the last
  // extension counts, so "a.png.html" is not an image and gets application/octet-stream.
  for (const auto& c : cases) EXPECT_STREQ(IconContentType(c.name), c.type) << c.name;
}

// Every answer says nosniff, whatever its kind.
TEST(Response, EveryAnswerCarriesNoSniff) {
  Outgoing status, noContent, otherUser;
  StatusAnswer(status, kNotFound);
  NoContentAnswer(noContent);
  OtherUserAnswer(otherUser);
  for (const std::string* head : {&status.head, &noContent.head, &otherUser.head})
    EXPECT_NE(head->find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << *head;
  // rfind from position 0 succeeds only at index 0, so this checks that the head starts with the
  // 403 status line.
  EXPECT_EQ(otherUser.head.rfind("HTTP/1.0 403 Forbidden\r\n", 0), 0u);
}

}  // namespace
