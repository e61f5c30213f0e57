/*
 * Both links are wrapped in CR LF and a bracketed paragraph; pageName goes into the address
 * unescaped.
 */
#include "server/core/page_links.h"

void AppendBackLink(std::string& out, std::string_view pageName) {
  out.append("\r\n<p>[<a href=\"./").append(pageName).append("\">戻る</a>]</p>\r\n");
}

void AppendCloseLink(std::string& out, std::string_view pageName) {
  out.append("\r\n<p>[<a href=\"./").append(pageName).append("\" onclick=\"window.close()\">閉じる</a>]</p>\r\n");
}
