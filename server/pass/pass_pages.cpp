// The short pages of the password manager: a message after the requested
// page's head, and the page that reloads the manager.
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

// Replaces any earlier notice rather than adding to it. The text goes into the markup as given, so
// it must already be fit for HTML.
void PassSystem::NoteDone(std::string_view text) {
  mainNotice = "\r\n<p class=\"qb_notice\"><b>";
  mainNotice.append(text).append("</b></p>");
}

// Returns false without publishing anything when the requested page's head cannot be started.
// Otherwise the message follows that head and kPageEnd closes the page.
bool PassSystem::WriteMessagePage(RequestInfo& request, std::string_view message) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return false;
  page.append(message).append(kPageEnd);
  return PublishGeneratedPage(request, page);
}

// The hidden system and mode fields route the post back to this module with the given mode. The
// caller adds the other fields and closes the form.
void PassSystem::WriteFormStart(std::string& out, const std::string& page, std::string_view mode) {
  out.append("<form method=\"POST\" action=\"./").append(page).append("\">\r\n");
  out.append("<input type=hidden name=system value=\"Pass\">\r\n");
  out.append("<input type=hidden name=mode value=\"").append(mode).append("\">\r\n");
}

// Once loaded in any frame, the script opens the return page's manager query in the whole window,
// so the frameset is rebuilt.
bool PassSystem::WriteReloadPage(RequestInfo& request) {
  std::string page =
      "\r\n<html><head>\r\n"
      "<script language=\"JavaScript\">\r\n"
      "<!--\r\n"
      "function wp()\r\n"
      "{\r\n"
      "window.open(\"./";
  page.append(ReturnPageName(request)).append(kManagerQuery);
  page.append(
      "\",\"_top\")\r\n"
      "}\r\n"
      "//-->\r\n"
      "</script>\r\n"
      "</head>\r\n"
      "<body onLoad=\"wp()\">\r\n"
      "</body></html>\r\n");
  return PublishGeneratedPage(request, page);
}

std::string PassSystem::PortalLink(const RequestInfo& request) {
  // In the whole window: the link may be followed inside a frame.
  return "\r\n<p><a href=\"./" + EscapeHtml(ReturnPageName(request)) +
         "\" target=\"_top\">元のページに戻る（パスワード管理のログインはこちら）</a></p>";
}

bool PassSystem::WriteSessionEndedPage(RequestInfo& request) {
  return WriteMessagePage(request,
                          "\r\n<p>パスワード管理のログインが切れています（15分間使われなかったか、"
                          "ログオフされたか、ログインしていません）。元のページでもう一度ログインしてください。</p>" +
                              PortalLink(request));
}
