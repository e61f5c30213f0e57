/*
 * Checks how a command failure becomes an HTTP answer: the request keeps the first status and
 * message recorded, ErrorPage renders them as HTML, and ErrorAnswer puts a header before that page
 * whose Content-Length matches the page's size.
 */
#include "server/http/error_page.h"

#include <gtest/gtest.h>

#include "server/core/command_error.h"

namespace {

TEST(ErrorPage, StatusLineLengthAndPage) {
  RequestInfo request;
  EXPECT_EQ(RefuseCommand(request, "m", "t"), 0);
  FailCommand(request, "second", "");  // the first cause stays
  EXPECT_EQ(request.error.status, 400);
  EXPECT_EQ(request.error.message, "m");
  // The last argument, 0, is the time written into the Date header, which is why the expected date
  // below is in 1970.
  std::string answer = ErrorAnswer(request.error, "index.html", 0);
  std::string page = ErrorPage(request.error, "index.html");
  // rfind with start 0 can match only at position 0, so this checks that the whole header is the
  // answer's prefix.
  EXPECT_EQ(answer.rfind("HTTP/1.0 400 Bad Request\r\nContent-Length: " + std::to_string(page.size()) +
                             "\r\nDate: Thu, 01 Jan 1970 00:00:00 GMT\r\nConnection: close\r\n"
                             "Content-Type: text/html\r\nX-Content-Type-Options: nosniff\r\n\r\n",
                         0),
            0u);
  EXPECT_TRUE(answer.ends_with(page));

  CommandError failed{500, "disk", ""};
  EXPECT_EQ(ErrorAnswer(failed, "a.html", 0).rfind("HTTP/1.0 500 Internal Server Error\r\n", 0), 0u);
  EXPECT_EQ(ErrorPage(failed, "a.html").find("<textarea"), std::string::npos);  // no text, no area
}

TEST(ErrorPage, TextsAndNamesCannotAddMarkup) {
  // The text begins with a line end and tries to close the textarea and open a script.
  CommandError error{400, "<b>", "\r\nfirst line empty\r\n</textarea><script>"};
  std::string page = ErrorPage(error, "a\"b.html");
  EXPECT_NE(page.find("<p>&lt;b&gt;</p>"), std::string::npos);
  // The browser drops the line end right after the tag, so the text's own
  // first empty line survives.
  EXPECT_NE(page.find("<textarea readonly cols=80 rows=12>\r\n\r\nfirst line empty\r\n&lt;/textarea&gt;&lt;script&gt;"
                      "</textarea>"),
            std::string::npos);
  // The page name goes into the link's href with its quote written as &quot;, so it cannot close
  // the attribute early.
  EXPECT_NE(page.find("<a href=\"./a&quot;b.html\" target=\"_top\">"), std::string::npos);
}

}  // namespace
