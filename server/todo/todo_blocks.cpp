// The list blocks and entry forms that the ToDo tags put into pages.
#include "server/todo/todo_blocks.h"

#include "server/core/html_escape.h"
#include "server/core/html_text.h"
#include "server/core/icon_address.h"
#include "server/core/icon_list.h"
#include "server/todo/todo_palette.h"
#include "server/todo/todo_system.h"

namespace {

void AppendLink(std::string& out, std::string_view pageName, std::string_view mode,
                std::string_view hash) {
  out.append("<a href=\"./").append(pageName).append("?system=ToDo&mode=").append(mode);
  out.append("&hash=").append(hash).append("\">");
}

// Differences between the two entry forms.
struct EntryForm {
  // Posted as the hidden "table" field and handed to ColourButtons; Register refuses an empty one
  // or one over 11 bytes, which "WRITE1" and "WRITE2" stay within.
  const char* table;
  const char* textareaGap;  // before "class" in the text area
  const char* selectGap;    // before "class" in the icon selection
  const char* submitGap;    // before "class" in the submit button
};

// The two forms differ only in the table name and in one or two spaces before "class"; the spacing
// changes the markup, not what is posted.
constexpr EntryForm kForm1 = {"WRITE1", " ", "  ", "  "};
constexpr EntryForm kForm2 = {"WRITE2", "  ", "  ", " "};

// Posts mode=regist, so Register receives comment, icon, the colour from ColourButtons and table.
void AppendEntryForm(std::string& out, std::string_view pageName, const EntryForm& form) {
  out.append("\r\n<form method=\"POST\" action=\"./").append(pageName).append("\">\r\n");
  out.append("<input type=hidden name=system value=\"ToDo\">\r\n");
  out.append("<input type=hidden name=mode value=\"regist\">\r\n");
  out.append("<input type=hidden name=table value=\"").append(form.table).append("\">\r\n");
  out.append("<table border=0 cellspacing=0><tr><td>\r\n");
  out.append("<textarea cols=50 rows=5 name=comment wrap=\"soft\"").append(form.textareaGap);
  out.append("class=\"input_form\"></textarea>\r\n");
  out.append("</td></tr><tr><td><table border=0 cellspacing=0><tr>\r\n");
  out.append("<td><b>文字色</b></td><td>\r\n");
  out.append(ColourButtons(form.table, true));
  out.append("</td></tr></table></td></tr><tr><td>\r\n");
  out.append("<table border=0 width=\"100%\" cellspacing=0><tr><td>\r\n");
  out.append("<b>イメージ</b></td><td>\r\n");
  // With nullptr no option is marked, so the browser shows the first, "なし", whose empty value
  // Register accepts and the list block then shows with no image.
  AppendIconSelect(out, form.selectGap, nullptr);
  AppendIconLinks(out, pageName);
  out.append("</td><td align=\"right\">\r\n");
  out.append("<input type=submit value=\"記入\"").append(form.submitGap).append("class=\"input_form\">\r\n");
  out.append("</td></tr></table></td></tr></table></form>\r\n");
}

}  // namespace

// The modes age, sage, edit and del run MoveUp, MoveDown, WriteEntryEditPage and Delete; each
// finds its entry through the hash, which FindPostedEntry reads up to 11 bytes long.
void AppendEntryLinks(std::string& out, std::string_view pageName, std::string_view hash) {
  AppendLink(out, pageName, "age", hash);
  out.append("▲</a>");
  AppendLink(out, pageName, "sage", hash);
  out.append("▼</a>\r\n[");
  AppendLink(out, pageName, "edit", hash);
  out.append("edit</a>][");
  AppendLink(out, pageName, "del", hash);
  out.append("del</a>]\r\n");
}

void AppendIconSelect(std::string& out, std::string_view gapBeforeClass, const std::string* selected) {
  out.append("<select name=icon").append(gapBeforeClass).append("class=\"input_form\">\r\n");
  out.append("<option value=>なし\r\n");
  for (const std::string& name : ListIcons()) {
    std::string shown = EscapeHtml(name);
    out.append("<option value=\"").append(shown).append("\"");
    // The match is left to IsStoredIcon rather than plain equality of the names.
    if (selected != nullptr && IsStoredIcon(*selected, name)) out.append(" selected");
    out.append(">").append(shown).append("\r\n");
  }
  out.append("</select> &nbsp;\r\n");
}

void AppendIconLinks(std::string& out, std::string_view pageName) {
  out.append("[<a href=\"./").append(pageName);
  out.append("?system=ToDo&mode=IconPreview\" target=\"_blank\">参照</a>]\r\n");
  out.append("[<a href=\"./").append(pageName).append("?system=ToDo&mode=IconAddForm\">追加</a>]\r\n");
}

// Reuses the kept HTML only when page name, icon folder and the whole entry list equal what it was
// made from, so any change by Register, MoveUp, MoveDown, Rewrite or Delete forces a rebuild;
// before the first KeepWritten, made is false.
bool ToDoSystem::CopyWritten(const WrittenList& written, std::string& out, const std::string& pageName,
                             std::string_view iconFolder) const {
  if (!written.made || written.pageName != pageName || written.iconFolder != iconFolder ||
      written.entries != entries_)
    return false;
  out.append(written.html);
  return true;
}

// Keeps only what the block appended: if out held 500 bytes before and the block added 2000, html
// is the 2000 bytes from offset 500, not the page before it.
void ToDoSystem::KeepWritten(WrittenList& written, const std::string& out, size_t start,
                             const std::string& pageName, std::string_view iconFolder) const {
  written.made = true;
  written.pageName = pageName;
  written.iconFolder = iconFolder;
  written.entries = entries_;
  written.html.assign(out, start, std::string::npos);
}

// Slot 0 holds this block and slot 1 the second block, since their markup differs for the same
// entries.
void ToDoSystem::WriteListBlock1(std::string& out, const std::string& pageName, std::string_view iconFolder) {
  if (CopyWritten(written_[0], out, pageName, iconFolder)) return;
  const size_t start = out.size();
  for (const ToDoEntry& e : entries_) {
    out.append("\r\n<p><table border=1 width='100%' cellcpacing=0 cellpadding=2>");
    out.append("<tr><td style=\"border-style: solid;\">\r\n");
    out.append("<table border=0 width='100%' cellcpacing=0 cellpadding=2><tr><td><p>\r\n");
    out.append(e.date).append("\r\n</p></td><td align=\"right\">\r\n");
    AppendEntryLinks(out, pageName, e.hash);
    out.append("</td></tr></table><table border=0><tr><td>\r\n");
    if (!e.icon.empty()) {
      // The address is built from StoredIconName of the stored name, while the alt text shows the
      // stored name itself.
      out.append("<img src=\"").append(EscapeHtml(IconAddress(iconFolder, StoredIconName(e.icon))));
      out.append("\" alt=\"").append(EscapeHtml(e.icon)).append("\">\r\n");
    }
    out.append("</td><td style=\"padding-left:20;\"><p>\r\n");
    out.append("<font color=\"").append(e.color).append("\">\r\n");
    AppendTextHtml(out, e.comment);
    out.append("\r\n</p></font></td></tr></table></td></tr></table></p>\r\n");
  }
  KeepWritten(written_[0], out, start, pageName, iconFolder);
}

void ToDoSystem::WriteListBlock2(std::string& out, const std::string& pageName) {
  // This block shows no icons, so an empty folder is passed and only the page name and entries
  // decide whether the kept HTML still holds.
  if (CopyWritten(written_[1], out, pageName, {})) return;
  const size_t start = out.size();
  for (const ToDoEntry& e : entries_) {
    out.append("\r\n<table border=1 width='100%' cellcpacing=0 cellpadding=2>");
    out.append("<tr><td style=\"border-style: solid;\">\r\n");
    out.append("<table border=0 width='100%' cellcpacing=0 cellpadding=2><tr><td><p><font color=\"");
    out.append(e.color).append("\">\r\n");
    AppendTextHtml(out, e.comment);
    out.append("\r\n</font></p></td><td align=\"right\">\r\n");
    AppendEntryLinks(out, pageName, e.hash);
    out.append("</td></tr></table>\r\n");
    out.append("</td></tr></table>\r\n");
  }
  KeepWritten(written_[1], out, start, pageName, {});
}

// The notice is shown once: clearing it keeps the next page from repeating it. AddIconFile escapes
// the icon name when it sets notice_, so it is appended as it stands.
void ToDoSystem::AppendNotice(std::string& out) {
  if (notice_.empty()) return;
  out.append("\r\n<p class=\"qb_notice\"><b>").append(notice_).append("</b></p>");
  notice_.clear();
}

// Both entry forms show a pending notice first, whichever form the page carries.
void ToDoSystem::WriteEntryFormBlock1(std::string& out, const std::string& pageName) {
  AppendNotice(out);
  AppendEntryForm(out, pageName, kForm1);
}

void ToDoSystem::WriteEntryFormBlock2(std::string& out, const std::string& pageName) {
  AppendNotice(out);
  AppendEntryForm(out, pageName, kForm2);
}
