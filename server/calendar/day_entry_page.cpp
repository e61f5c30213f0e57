#include "server/calendar/day_entry_page.h"

#include "platform/clock.h"
#include "platform/file.h"
#include "server/calendar/month_diary.h"
#include "server/core/data_paths.h"
#include "server/core/html_text.h"
#include "server/core/page_head.h"
#include "server/core/page_path.h"

namespace {

void AppendHidden(std::string& out, std::string_view nameAndPad, std::string_view value) {
  out.append("<input type=hidden name=").append(nameAndPad).append("value=\"").append(value);
  out.append("\">\r\n");
}

// The text area shows and sends back exactly the stored bytes: "&" and "<"
// would otherwise be read as markup, and a closing tag in the text would
// end the area and lose the rest on the next save.
std::string TextAreaContent(const std::string& text) {
  std::string escaped = ReplaceAllMb(text, "&", "&amp;");
  escaped = ReplaceAllMb(escaped, "<", "&lt;");
  return ReplaceAllMb(escaped, ">", "&gt;");
}

}  // namespace

std::string EntryPageLinkName(const RequestInfo& request) {
  return std::string(BaseName(request.filePath));
}

int WriteDayEntryPage(RequestInfo& request, std::string_view system, const CalendarDate& date,
                      const CalendarBlock& block) {
  // Only pages inside the portal folder are read.
  if (!IsPortalPath(request.filePath)) return 0;
  std::string page;
  if (!CopyPageHead(page, request.filePath)) return 0;
  const std::string linkName = EntryPageLinkName(request);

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
  page.append("<textarea cols=50 rows=10 name=comment wrap=\"soft\" class=\"input_form\">");
  std::string text;
  ReadDayText(text, date.year, date.month, date.day);
  page.append(TextAreaContent(text));
  page.append("</textarea>\r\n");
  page.append("<input type=submit value=\"保存\" class=\"input_form\">\r\n");
  page.append("</form></td></tr></table>\r\n");
  page.append("</body></html>");

  platform::File scratch = platform::File::Create(kScratchPage);
  if (!scratch.IsOpen() || !scratch.Write(page)) return 0;
  request.SetFilePath(kScratchPage);
  return 1;
}
