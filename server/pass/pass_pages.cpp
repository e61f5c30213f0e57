// The short pages of the password manager: a message after the requested
// page's head, and the page that reloads the manager.
#include "server/core/generated_page.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

bool PassSystem::WriteMessagePage(RequestInfo& request, std::string_view message) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return false;
  page.append(message).append("</body></html>");
  return PublishGeneratedPage(request, page);
}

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
