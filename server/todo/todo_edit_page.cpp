// The edit page of one entry, generated in memory as the answer.
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/page_links.h"
#include "server/todo/todo_blocks.h"
#include "server/todo/todo_palette.h"
#include "server/todo/todo_system.h"

namespace {

// Writes the edit form of one entry and the rest of the page after it, up to the closing body and
// html tags, so the page must already be started. The hidden fields post mode "rewrite" with the
// entry's hash and date back to pagePath, so the change names the entry the form was opened for.
// The colour buttons come from the palette of the form that made the entry.
void AppendEditForm(std::string& out, const ToDoEntry& e, std::string_view pagePath) {
  out.append("\r\n<form method=\"POST\" action=\"./").append(pagePath).append("\">\r\n");
  out.append("<input type=hidden name=system value=\"ToDo\">\r\n");
  out.append("<input type=hidden name=mode value=\"rewrite\">\r\n");
  out.append("<input type=hidden name=hash value=\"").append(e.hash).append("\">\r\n");
  out.append("<input type=hidden name=date value=\"").append(e.date).append("\">\r\n");
  out.append("<table align=\"center\" border=0 cellspacing=0><tr><td>\r\n");
  out.append("<textarea cols=50 rows=5 name=comment wrap=\"soft\" class=\"input_form\">\r\n");
  out.append(EscapeTextArea(e.comment)).append("</textarea>\r\n");
  out.append("</td></tr><tr><td><table border=0 cellspacing=0><tr>\r\n");
  out.append("<td><b>文字色</b></td><td>\r\n");
  // Palette "WRITE1" keeps its preselected white; the entry's own colour
  // is checked as well.
  out.append(CheckColour(ColourButtons(e.table, e.table == "WRITE1"), e.color));
  out.append("</td></tr></table></td></tr><tr><td>\r\n");
  out.append("<table border=0 width=\"100%\" cellspacing=0><tr><td>\r\n");
  out.append("<b>イメージ</b></td><td>\r\n");
  AppendIconSelect(out, " ", &e.icon);
  AppendIconLinks(out, pagePath);
  out.append("</td><td align=\"right\">\r\n");
  out.append("<input type=submit value=\"編集\" class=\"input_form\">\r\n");
  out.append("</td></tr></table></td></tr></table></form>\r\n");
  AppendBackLink(out, pagePath);
  out.append("</body></html>");
}

}  // namespace

// Looks up the entry named by the posted "hash" and writes its stored values into a new page. An
// unknown hash, a page that cannot be started, or one that cannot be published gives 0; only a
// published page gives 1. The index is used only after the negative case has returned, so the cast
// to size_t cannot wrap.
int ToDoSystem::WriteEntryEditPage(const std::string& params, RequestInfo& request) {
  int i = FindPostedEntry(params);
  if (i < 0) return 0;
  std::string page;
  if (!StartGeneratedPage(page, request)) return 0;
  AppendEditForm(page, entries_[static_cast<size_t>(i)], ReturnPageName(request));
  return PublishGeneratedPage(request, page) ? 1 : 0;
}
