// The main-frame pages that show stored items: a folder's items with their
// copy buttons, edit, delete and move, and the edit form of one item. Every
// stored value is escaped where it goes into markup; the password itself
// only ever goes into the edit form.
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/html_text.h"
#include "server/core/icon_address.h"
#include "server/core/icon_list.h"
#include "server/core/page_path.h"
#include "server/core/params.h"
#include "server/core/wipe.h"
#include "server/pass/pass_fields.h"
#include "server/pass/pass_messages.h"
#include "server/pass/pass_system.h"

namespace {

constexpr char kCell[] = "style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">\r\n";

// Beside the password field: a switch that shows or hides it, and the
// generator, which fills it with a password drawn in the browser, so a new
// password reaches the server only when the form is saved. The controls
// have no names: nothing of them is posted. Each character is drawn
// without bias (values of getRandomValues beyond the last whole multiple
// of the set's size are drawn again), and a draw that misses a chosen
// class is drawn again whole. The symbols leave out the blank, quotes,
// "\" and "~" (which Shift-JIS shows as other signs) and ";" (so no
// "&#...;" can form and be read as a character reference).
constexpr char kPasswordControls[] =
    "\r\n<label><input type=\"checkbox\" id=\"pwShow\" checked "
    "onclick=\"this.form.Password.type = this.checked ? 'text' : 'password'\">表示</label>\r\n"
    "<input type=\"button\" id=\"pwMake\" value=\"生成\" class=\"input_form\" onclick=\"qbMakePassword(this.form)\">\r\n"
    "<label>長さ<input type=\"number\" id=\"pwLength\" min=\"8\" max=\"64\" value=\"20\" style=\"width: 4em;\" "
    "class=\"input_form\"></label>\r\n"
    "<label><input type=\"checkbox\" id=\"pwUpper\" checked>A-Z</label>\r\n"
    "<label><input type=\"checkbox\" id=\"pwLower\" checked>a-z</label>\r\n"
    "<label><input type=\"checkbox\" id=\"pwDigit\" checked>0-9</label>\r\n"
    "<label><input type=\"checkbox\" id=\"pwSymbol\" checked>記号</label>\r\n"
    "<script type=\"text/javascript\">\r\n"
    "function qbPick(n) {\r\n"
    "  var draw = new Uint32Array(1), limit = Math.floor(4294967296 / n) * n;\r\n"
    "  do { crypto.getRandomValues(draw); } while (draw[0] >= limit);\r\n"
    "  return draw[0] % n;\r\n"
    "}\r\n"
    "function qbMakePassword(form) {\r\n"
    "  var classes = [['pwUpper', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'], ['pwLower', 'abcdefghijklmnopqrstuvwxyz'],\r\n"
    "                 ['pwDigit', '0123456789'], ['pwSymbol', '!#$%&()*+,-./:<=>?@[]^_{|}']];\r\n"
    "  var chosen = [], all = '';\r\n"
    "  for (var i = 0; i < classes.length; i++)\r\n"
    "    if (document.getElementById(classes[i][0]).checked) { chosen.push(classes[i][1]); all += classes[i][1]; }\r\n"
    "  if (chosen.length == 0) { alert('文字の種類を一つ以上選んでください。'); return; }\r\n"
    "  var box = document.getElementById('pwLength'), length = parseInt(box.value, 10);\r\n"
    "  if (!(length >= 8)) length = 8;\r\n"
    "  if (length > 64) length = 64;\r\n"
    "  box.value = length;\r\n"
    "  var made, missing;\r\n"
    "  do {\r\n"
    "    made = '';\r\n"
    "    for (var k = 0; k < length; k++) made += all.charAt(qbPick(all.length));\r\n"
    "    missing = chosen.some(function (set) {\r\n"
    "      for (var j = 0; j < made.length; j++) if (set.indexOf(made.charAt(j)) >= 0) return false;\r\n"
    "      return true;\r\n"
    "    });\r\n"
    "  } while (missing);\r\n"
    "  form.Password.value = made;\r\n"
    "}\r\n"
    "</script>\r\n";

// The address of a copy command for the item, as a button's script opens it.
std::string CopyLink(const std::string& page, const char* what, const std::string& hash, const std::string& dir) {
  return "'./" + page + "?system=Pass&mode=Copy&obj=" + what + "&item=" + hash + "&dir=" + dir + "'";
}

}  // namespace

int PassSystem::WritePreviewPage(const std::string& params, RequestInfo& request) {
  std::string dir;
  if (!ReadField(params, "dir", kIdentifierLimit, true, false, dir)) return 0;
  return WriteFolderPreview(request, dir);
}

int PassSystem::WriteFolderPreview(RequestInfo& request, const std::string& dir) {
  std::string out;
  if (!StartGeneratedPage(out, request)) return 0;
  std::string page = ReturnPageName(request);
  // A folder deleted since the link was made shows an empty page.
  if (const PassFolder* folder = FindFolder(dir)) {
    std::string iconFolder = IconFolderLink(request.filePath);
    for (const PassItem& item : folder->items) WriteItemBlock(out, item, page, iconFolder);
    if (folder->items.empty()) out.append("\r\n<p>このフォルダにはアイテムがありません。</p>");
    std::string id = EscapeHtml(folder->id);
    out.append("\r\n<p align=\"right\"><br></p>");
    out.append("\r\n<div align=\"right\"><form name=editdir method=\"POST\" action=\"./").append(page).append("\">\r\n");
    out.append("<input type=hidden name=system value=\"Pass\">\r\n");
    out.append("<input type=hidden name=mode value=\"EditDir\">\r\n");
    out.append("<input type=hidden name=dir value=\"").append(id).append("\">\r\n");
    out.append("<input type=text name=dirname size=20 class=\"input_form\" value=\"");
    out.append(EscapeHtml(folder->name)).append("\">\r\n");
    out.append("<input type=submit value=\"フォルダ名変更\"  class=\"input_form\">\r\n");
    out.append("<input type=button value=\"フォルダ削除\"  class=\"input_form\" onClick=\"if(confirm('");
    out.append("フォルダを削除すると全アイテムも削除されます。よろしいですか？')) location.href = './");
    out.append(page).append("?system=Pass&mode=DelDir&dir=").append(id).append("';\">\r\n");
  }
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

void PassSystem::WriteItemBlock(std::string& out, const PassItem& item, const std::string& page,
                                std::string_view iconFolder) {
  std::string hash = EscapeHtml(item.Hash);
  std::string dir = EscapeHtml(item.Dir);
  out.append("<script type=\"text/javascript\">\r\n<!--\r\n");
  out.append("   function moveDir_").append(hash).append("() {\r\n");
  out.append("      selurl=document.form_").append(hash).append(".select_").append(hash);
  out.append(".options[document.form_").append(hash).append(".select_").append(hash);
  out.append(".selectedIndex].value;\r\n");
  out.append("      if (selurl != \"\" )location.href=selurl;\r\n   }\r\n// -->\r\n</script>\r\n");

  out.append("<a name=\"").append(hash).append("\"><br></a>\r\n");
  out.append("<table width=\"100%\" border=\"1\" cellpadding=\"10\" cellspacing=\"2\">\r\n");
  out.append("<tr><td valign=\"top\">\r\n");
  out.append("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">\r\n");
  out.append("<form name=\"form_").append(hash).append("\">\r\n");
  out.append("<tr><td colspan=4><p style=\"font-size: larger;\"><b>").append(EscapeHtml(item.ItemName));
  out.append("</b> <span class=\"qb_notice\" id=\"copied_").append(hash).append("\"></span>");
  out.append("</p></td><td align=\"right\">\r\n");
  out.append("[<a href=\"").append(page).append("?system=Pass&mode=ShowItemEdit&dir=").append(dir);
  out.append("&item=").append(hash).append("\">edit</a>]\r\n");
  out.append("[<a href=\"").append(page).append("?system=Pass&mode=ItemDel&dir=").append(dir);
  out.append("&item=").append(hash).append("\" onClick=\"return confirm('このアイテムを削除しますか？');\">del</a>]\r\n");
  out.append("<select name=\"select_").append(hash).append("\" onChange=\"moveDir_").append(hash).append("()\">\r\n");
  out.append("<option value=>move...\r\n");
  for (const PassFolder& folder : folders) {
    out.append("<option value=\"./").append(page).append("?system=Pass&mode=ItemMove&item=").append(hash);
    out.append("&dir=").append(dir).append("&moveto=").append(EscapeHtml(folder.id)).append("\">");
    out.append(EscapeHtml(folder.name)).append("\r\n");
  }

  out.append("</select></td></tr><tr><td rowspan=4 width=\"100\">\r\n");
  if (!item.Icon.empty()) {
    out.append("<img src=\"").append(EscapeHtml(IconAddress(iconFolder, StoredIconName(item.Icon))));
    out.append("\" alt=\"").append(EscapeHtml(item.Icon)).append("\">\r\n");
  }
  out.append("</td><td width=\"100\"><p align=\"right\">ID </p></td>\r\n");
  out.append("<td width=\"150\" ").append(kCell);
  out.append(item.ID.empty() ? "<br>" : EscapeHtml(item.ID)).append("</td><td width=\"60\">\r\n");
  // A copy is answered with no page: the line beside the item's name
  // says it was done (a failed one brings a page that says why).
  std::string copied = ";document.getElementById('copied_" + hash + "').innerHTML='コピーしました。";
  if (clipboardClearSeconds > 0)
    copied += std::to_string(clipboardClearSeconds) + " 秒後にクリップボードを空にします。";
  copied += "'";
  out.append("<input type=\"button\" value=\"コピー\" onClick=\"location.href=").append(CopyLink(page, "id", hash, dir));
  out.append(copied).append("\">\r\n</td><td rowspan=2>\r\n");
  out.append("<input type=\"button\" value=\"ID+Pass コピー\" onClick=\"location.href=");
  out.append(CopyLink(page, "idpass", hash, dir)).append(copied).append("\">\r\n");

  out.append("</td></tr><tr><td><p align=\"right\">Password</p></td>\r\n");
  out.append("<td ").append(kCell);
  // Never the password itself: one "*" for each of its bytes.
  if (item.Password.empty())
    out.append("<br>");
  else
    out.append(item.Password.size(), '*');
  out.append("</td><td>\r\n");
  out.append("<input type=\"button\" value=\"コピー\" onClick=\"location.href=").append(CopyLink(page, "pass", hash, dir));
  out.append(copied).append("\">\r\n");

  out.append("</td></tr><tr><td><p align=\"right\">URL</p></td>\r\n");
  out.append("<td colspan=4 ").append(kCell);
  if (item.URL.empty()) {
    out.append("<br>");
  } else {
    std::string url = EscapeHtml(item.URL);
    out.append("<a href=\"").append(url).append("\" target=\"_blank\">").append(url).append("</a>\r\n");
  }

  out.append("</td></tr><tr><td><p align=\"right\">メモ</p></td>\r\n");
  out.append("<td colspan=4 ").append(kCell);
  out.append(item.Memo.empty() ? "<br>" : TextToHtml(item.Memo));
  out.append("\r\n</td></tr></form></table></td></tr></table>\r\n");
}

int PassSystem::WriteItemEditPage(const std::string& params, RequestInfo& request) {
  std::string hash;
  PassFolder* folder = FindLinkedFolder(params, hash);
  if (folder == nullptr) return 0;
  // An item deleted since the link was made gives an empty form.
  PassItem item;
  size_t found = FindItem(*folder, hash);
  if (found < folder->items.size()) item = folder->items[found];
  folder->expanded = true;

  // The form holds the password: its text is wiped once it is written out.
  std::string out;
  WipeOnExit wipePage(out);
  if (!StartGeneratedPage(out, request)) return 0;
  WriteItemForm(out, ReturnPageName(request), &item);
  out.append(kPageEnd);
  return PublishGeneratedPage(request, out);
}

// The item form: empty to make a new item, else filled with item to edit
// it, its folder and icon selected.
void PassSystem::WriteItemForm(std::string& out, const std::string& page, const PassItem* item) {
  out.append(item == nullptr ? "\r\n<h2>[アイテムの新規作成]</h2>" : "\r\n<h2>[アイテムの編集]</h2>");
  out.append("\r\n<p>*は必須項目です。</p>\r\n");
  WriteFormStart(out, page, item == nullptr ? "CreateNewItem" : "ItemEdit");
  if (item != nullptr) {
    out.append("<input type=hidden name=Hash value=\"").append(EscapeHtml(item->Hash)).append("\">\r\n");
    out.append("<input type=hidden name=OldDir value=\"").append(EscapeHtml(item->Dir)).append("\">\r\n");
  }
  // A text field's value attribute, only in the edit form.
  auto value = [item](std::string PassItem::*field) {
    return item == nullptr ? std::string() : "\" value=\"" + EscapeHtml(item->*field);
  };
  out.append("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">\r\n");
  out.append("<tr><td align=\"right\">*アイテム名</td><td><input type=\"text\" size=20 name=\"ItemName\" ");
  out.append("class=\"input_form").append(value(&PassItem::ItemName)).append("\"></td></tr>\r\n");
  out.append("<tr><td align=\"right\">*フォルダ</td><td><select name=\"Dir\" class=\"input_form\">\r\n");
  for (const PassFolder& f : folders) {
    bool selected = item != nullptr && f.id == item->Dir;
    out.append("<option value=\"").append(EscapeHtml(f.id)).append(selected ? "\" selected>" : "\">");
    out.append(EscapeHtml(f.name)).append("\r\n");
  }
  out.append("</select></td></tr>\r\n<tr><td colspan=2><br></td></tr>\r\n");
  out.append("<tr><td align=\"right\">ID</td><td><input type=\"text\" size=20 name=\"ID\" class=\"input_form");
  out.append(value(&PassItem::ID)).append("\"></td></tr>\r\n");
  out.append("<tr><td align=\"right\">Password</td><td><input type=\"text\" size=20 name=\"Password\" ");
  out.append("class=\"input_form").append(value(&PassItem::Password)).append("\">");
  out.append(kPasswordControls).append("</td></tr>\r\n");
  out.append("<tr><td align=\"right\">URL</td><td><input type=\"text\" size=77 name=\"URL\" class=\"input_form");
  out.append(value(&PassItem::URL)).append("\"></td></tr>\r\n");
  out.append("<tr><td align=\"right\">Memo</td><td><textarea name=\"Memo\" wrap=\"soft\" cols=55 rows=8 ");
  // A browser drops one line break right after the start tag: this one,
  // not the memo's own first line break.
  out.append("class=\"input_form\">\r\n").append(item == nullptr ? std::string() : EscapeTextArea(item->Memo));
  out.append("</textarea></td></tr>\r\n");
  out.append("<tr><td align=\"right\">Icon</td><td><select name=\"Icon\" class=\"input_form\"><option value=\"\">なし\r\n");
  // The icon is stored as the form sent it: a name with a blank or a
  // Japanese character is kept form-encoded, and still marks its option,
  // or the next save would drop the icon.
  std::string storedIcon = item == nullptr ? std::string() : DecodeFormValue(item->Icon);
  for (const std::string& name : ListIcons()) {
    std::string shown = EscapeHtml(name);
    bool selected = item != nullptr && (name == item->Icon || name == storedIcon);
    out.append("<option value=\"").append(shown).append(selected ? "\" selected>" : "\">");
    out.append(shown).append("\r\n");
  }
  out.append("</td></tr><tr><td align=\"center\" colspan=2><input type=submit value=\"作成\" class=\"input_form\">\r\n");
  out.append("</table></form>\r\n");
}
