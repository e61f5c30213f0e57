/*
 * Builds the day entry page in memory. The requested page's head comes first, then the caller's
 * calendar block, then a POST form back to the same page. The form carries the system name, mode
 * "regist" and the date as hidden fields, and a textarea filled with the day's saved text. The
 * result is handed to PublishGeneratedPage. The function returns 1 only when the page could be
 * both started and published.
 */
#include "server/calendar/day_entry_page.h"

#include "platform/clock.h"
#include "server/calendar/month_diary.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/page_links.h"

namespace {

// The padding spaces in nameAndPad supply the blank that separates the name from "value=", so
// every name passed in must end in at least one space.
void AppendHidden(std::string& out, std::string_view nameAndPad, std::string_view value) {
  out.append("<input type=hidden name=").append(nameAndPad).append("value=\"").append(value);
  out.append("\">\r\n");
}

}  // namespace

int WriteDayEntryPage(RequestInfo& request, std::string_view system, const CalendarDate& date,
                      const CalendarBlock& block) {
  std::string page;
  // Nothing is published when the page head cannot be started; the caller gets 0.
  if (!StartGeneratedPage(page, request)) return 0;
  const std::string linkName = ReturnPageName(request);

  page.append("\r\n<table bordar=0 width='450pt' align=\"center\"><tr><td align=\"center\">");
  if (block) block(page, linkName);
  page.append("\r\n</td></tr><tr><td align=\"center\"><form method=\"POST\" action=\"./");
  page.append(linkName).append("\">\r\n");
  AppendHidden(page, "system ", system);
  AppendHidden(page, "mode   ", "regist");
  AppendHidden(page, "year   ", std::to_string(date.year));
  AppendHidden(page, "month  ", std::to_string(date.month));
  AppendHidden(page, "day    ", std::to_string(date.day));
  page.append("<h1>").append(platform::FormatTime("%Y年　%m月　%d日(%a)", date.fields));
  page.append("</h1>\r\n");
  // A browser drops one line break right after the start tag: this one,
  // not the text's own first line break.
  page.append("<textarea cols=50 rows=10 name=comment wrap=\"soft\" class=\"input_form\">\r\n");
  std::string text;
  // The text read is appended to the empty string. A day with no section leaves the textarea
  // empty, and a section without its end line still fills the textarea with its lines.
  ReadDayText(text, date.year, date.month, date.day);
  page.append(EscapeTextArea(text));
  page.append("</textarea>\r\n");
  page.append("<input type=submit value=\"保存\" class=\"input_form\">\r\n");
  page.append("</form></td></tr></table>\r\n");
  AppendBackLink(page, linkName);
  page.append("</body></html>");

  return PublishGeneratedPage(request, page) ? 1 : 0;
}
