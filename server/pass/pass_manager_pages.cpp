// The manager's two frames: the frameset, the folder tree on the left, and
// the main frame with the forms for a new folder, a new item and a new
// root password. Stored names are escaped wherever they go into markup.
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

namespace {

// The script that opens and closes a folder's item list in place.
constexpr char kTreeScript[] =
    "\r\n"
    "<script type=\"text/javascript\">\r\n"
    "<!--\r\n"
    "function linklist(id)\r\n"
    "{\r\n"
    "  if (document.getElementById) {\r\n"
    "      if (document.getElementById(id).style.display == \"block\") {\r\n"
    "        document.getElementById(id).style.display = \"none\";\r\n"
    "      } else {\r\n"
    "        document.getElementById(id).style.display = \"block\";\r\n"
    "      }\r\n"
    "  } else if (document.all) {\r\n"
    "     if (document.all(id).style.display == \"block\") {\r\n"
    "      document.all(id).style.display = \"none\";\r\n"
    "    } else {\r\n"
    "      document.all(id).style.display = \"block\";\r\n"
    "    }\r\n"
    "  } else if (document.layers) {\r\n"
    "    if (document.layers[id].display == \"block\") {\r\n"
    "      document.layers[id].display = \"none\";\r\n"
    "    } else {\r\n"
    "      document.layers[id].display = \"block\";\r\n"
    "    }\r\n"
    "  }\r\n"
    "}\r\n"
    "// -->\r\n"
    "</SCRIPT>\r\n";

// The new password goes in a form post, never in an address, so it stays
// out of the browser's history and arrives form-encoded exactly as the
// login field does. Only newpass is posted: the repeat field is left out.
constexpr char kRootPassScript[] =
    "<script type=\"text/javascript\">\r\n"
    "<!--\r\n"
    "function check(frm){\r\n"
    "\tpass1 = frm.newpass.value;\r\n"
    "\tpass2 = frm.newpassrewrite.value;\r\n"
    "\tif (pass1 == pass2){\r\n"
    "\t\tfrm.newpassrewrite.disabled = true;\r\n"
    "\t\tfrm.submit();\r\n"
    "\t}else{\r\n"
    "\t\talert(\"パスワードが一致していません。\");\r\n"
    "\t\tfrm.newpass.value = \"\";\r\n"
    "\t\tfrm.newpassrewrite.value = \"\";\r\n"
    "\t\tfrm.newpass.focus();\r\n"
    "\t}\r\n"
    "}\r\n"
    "// -->\r\n"
    "</script>\r\n";

}  // namespace

int PassSystem::WriteManagerPage(const std::string&, RequestInfo& request) {
  std::string head;
  if (!StartGeneratedPage(head, request) || head.size() < 2) return 0;
  // The head ends with the body tag on its own line: the frameset goes
  // before that line.
  size_t lineEnd = head.rfind("\r\n", head.size() - 3);
  size_t tagStart = lineEnd == std::string::npos ? 0 : lineEnd + 2;
  std::string page = ReturnPageName(request);
  std::string out = head.substr(0, tagStart);
  out.append("\r\n<frameset cols=\"25%,*\" frameborder=\"NO\" border=\"0\" framespacing=\"0\"> \r\n");
  out.append("<frame name=\"dirFrame\" scrolling=\"auto\" noresize src=\"./").append(page);
  out.append("?system=Pass&mode=ShowDir\">\r\n");
  out.append("<frame name=\"mainFrame\" src=\"./").append(page).append("?system=Pass&mode=ShowMain");
  // An item to show after a command: the main frame opens at its anchor.
  if (nextMainView == 3 && !nextMainItem.empty()) out.append("#").append(EscapeHtml(nextMainItem));
  out.append("\">\r\n");
  out.append("</frameset> \r\n");
  out.append(head, tagStart).append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

int PassSystem::WriteFolderTreePage(const std::string&, RequestInfo& request) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  std::string page = ReturnPageName(request);
  out.append("\r\n<p>[<a href=\"./").append(page);
  out.append("?system=Pass&mode=ShowRootPassConfig\" target=\"mainFrame\">パスワード設定</a>]<br>\r\n");
  out.append("[<a href=\"./").append(page);
  out.append("?system=Pass&mode=ShowCsv\" target=\"mainFrame\">CSV の書き出し・読み込み</a>]</p>\r\n");
  out.append("<p>[<a href=\"./").append(page);
  out.append("?system=Pass&mode=ShowCreateNewDir\" target=\"mainFrame\">フォルダの新規作成</a>]<br>\r\n");
  out.append("[<a href=\"./").append(page);
  out.append("?system=Pass&mode=ShowCreateNewItem\" target=\"mainFrame\">アイテムの新規作成</a>]</p>\r\n");
  out.append(kTreeScript);
  for (PassFolder& folder : folders) {
    std::string id = EscapeHtml(folder.id);
    out.append("\r\n<p style=\"padding-top: 2px; padding-bottom: 2px;\">\r\n");
    // A folder without items opens its page on the right, where it can be
    // renamed or deleted; one with items opens its list in place, and its
    // page through the link beside it.
    std::string folderPage = "<a href=\"./" + page + "?system=Pass&mode=PreviewItems&dir=" + id + "\" target=\"mainFrame\">";
    if (folder.items.empty())
      out.append(folderPage).append("□");
    else
      out.append("<a href=\"javascript:linklist('link_").append(id).append("')\" target=\"_self\">□");
    out.append(EscapeHtml(folder.name)).append("</a>");
    if (!folder.items.empty()) out.append(" ").append(folderPage).append("[開く]</a>");
    out.append("<br>\r\n");
    out.append("<div ID=\"link_").append(id);
    out.append(folder.expanded ? "\" style=\"display:block;\">\r\n" : "\" style=\"display:none;\">\r\n");
    // Opened once: the next tree shows the folder closed again.
    folder.expanded = false;
    for (const PassItem& item : folder.items) {
      out.append("<a href=\"./").append(page).append("?system=Pass&mode=PreviewItems&dir=").append(id);
      out.append("#").append(EscapeHtml(item.Hash)).append("\" target=\"mainFrame\">");
      out.append("<span style=\"padding-left: 15px; font-size: smaller;\">").append(EscapeHtml(item.ItemName));
      out.append("</span></a><br>\r\n");
    }
    out.append("</div>\r\n</p>\r\n");
  }
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

int PassSystem::WriteMainPage(const std::string& params, RequestInfo& request) {
  int written = 0;
  if (nextMainView == 1) {
    written = WriteNewFolderPage(params, request);
  } else if (nextMainView == 2) {
    written = WriteNewItemPage(params, request);
  } else if (nextMainView == 3) {
    written = WriteFolderPreview(request, nextMainFolder);
  } else {
    std::string out;
    written = StartGeneratedPage(out, request) && PublishGeneratedPage(request, out.append(mainNotice).append(kPageEnd));
  }
  if (written == 0) return 0;
  nextMainView = 0;
  mainNotice.clear();
  return 1;
}

int PassSystem::WriteRootPassPage(const std::string&, RequestInfo& request) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  out.append(kRootPassScript);
  out.append("\r\n<h2>[パスワードの設定]</h2>\r\n");
  WriteFormStart(out, ReturnPageName(request), "RootPassConfig");
  out.append(
      "<table border=0 cellspacing=0>\r\n"
      "<tr><td><p>新しいパスワード:</p></td>\r\n"
      "<td><input type=password name=newpass size=20 class=\"input_form\"></td></tr>\r\n"
      "<tr><td><p>新しいパスワードを再入力:</p></td>\r\n"
      "<td><input type=password name=newpassrewrite size=20 class=\"input_form\"></td></tr>\r\n"
      "<tr><td colspan=2 align=center><input type=button onclick=check(this.form); value=\"設定\"  "
      "class=\"input_form\">\r\n"
      "</td></tr></table></form>\r\n");
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

int PassSystem::WriteNewFolderPage(const std::string&, RequestInfo& request) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  out.append("\r\n<h2>[フォルダの新規作成]</h2>\r\n");
  WriteFormStart(out, ReturnPageName(request), "CreateNewDir");
  out.append(
      "<table border=0 cellspacing=0><tr><td>\r\n"
      "<input type=text name=newdir size=20 class=\"input_form\">\r\n"
      "</td><td>\r\n"
      "<input type=submit value=\"作成\"  class=\"input_form\">\r\n"
      "</td></tr></table></form>\r\n");
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

int PassSystem::WriteNewItemPage(const std::string&, RequestInfo& request) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  WriteItemForm(out, ReturnPageName(request), nullptr);
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}
