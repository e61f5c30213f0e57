/*
 * Builds the HTML page and the whole HTTP answer for a refused or failed command. KindOf looks up
 * error.status in kKinds to get the status line and heading. ErrorPage writes the page with the
 * message and any form text escaped. ErrorAnswer sizes its headers to that finished page.
 */
#include "server/http/error_page.h"

#include "server/core/command_error.h"
#include "server/core/html_escape.h"
#include "server/http/response.h"

namespace {

struct ErrorKind {
  int status;
  const char* statusLine;
  const char* heading;
};

constexpr ErrorKind kKinds[] = {
    {kRefusedStatus, "400 Bad Request", "受け付けられませんでした"},
    {kFailedStatus, "500 Internal Server Error", "保存できませんでした"},
    {kTooLargeStatus, "413 Payload Too Large", "受け付けられませんでした"},
};

// A status missing from the table falls back to the first entry, so the answer is 400 Bad Request.
const ErrorKind& KindOf(int status) {
  for (const ErrorKind& kind : kKinds)
    if (kind.status == status) return kind;
  return kKinds[0];
}

}  // namespace

std::string ErrorPage(const CommandError& error, std::string_view returnPage) {
  const ErrorKind& kind = KindOf(error.status);
  std::string page;
  page.append("<html><head>\r\n");
  page.append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n");
  page.append("<title>Quintabelle - ").append(kind.heading).append("</title>\r\n");
  page.append("<style type=\"text/css\">body { font-family: sans-serif; margin: 24px; max-width: 50em; }");
  page.append(" textarea { width: 100%; box-sizing: border-box; }</style>\r\n");
  page.append("</head><body>\r\n");
  page.append("<h1>").append(kind.heading).append("</h1>\r\n");
  page.append("<p>").append(EscapeHtml(error.message)).append("</p>\r\n");
  page.append("<p>何も保存されていません。</p>\r\n");
  if (!error.text.empty()) {
    page.append("<p>送信した文章は次のとおりです。必要ならコピーしてから戻ってください。</p>\r\n");
    // The line end after the tag is dropped by the browser, so a text that
    // starts with an empty line keeps it.
    page.append("<textarea readonly cols=80 rows=12>\r\n").append(EscapeTextArea(error.text));
    page.append("</textarea>\r\n");
  }
  // In the whole window: the form may have been sent from inside a frame.
  page.append("<p><a href=\"./").append(EscapeHtml(returnPage)).append("\" target=\"_top\">元のページに戻る</a></p>\r\n");
  page.append("</body></html>\r\n");
  return page;
}

std::string ErrorAnswer(const CommandError& error, std::string_view returnPage, std::time_t now) {
  std::string page = ErrorPage(error, returnPage);
  // The length is taken from the finished page before it is appended, so the headers and the body
  // agree byte for byte.
  std::string answer =
      AnswerHeaders(KindOf(error.status).statusLine, static_cast<int64_t>(page.size()), now, "text/html");
  answer.append(page);
  return answer;
}
