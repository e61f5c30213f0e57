// The ToDo list blocks, entry forms and edit page, byte for byte.
#include <gtest/gtest.h>

#include "support/generated_page.h"
#include "support/portal_folder.h"
#include "server/core/page_path.h"
#include "server/todo/todo_system.h"

namespace {

// The head of index.html as the generated pages repeat it: the lines up to and including the body
// tag, each ended by "\r\n" although the file written in SetUp uses "\n".
const std::string kHead = "<html><head><title>t</title></head>\r\n<body bgcolor=white>\r\n";

// One palette radio button followed by a square in its colour; extra goes inside the input tag, so
// " checked" yields value="#FFFFFF" checked>.
std::string Button(const std::string& colour, const char* extra = "") {
  return "<input type=\"radio\" name=\"color\" value=\"#" + colour + "\"" + extra + "><font color=\"#" + colour +
         "\">■</font>\r\n";
}

// Unchecked buttons in the order given, which must match the order in which the forms list their
// palette.
std::string Buttons(std::initializer_list<const char*> colours) {
  std::string out;
  for (const char* c : colours) out += Button(c);
  return out;
}

class ToDoBlocksTest : public qbtest::PortalFolderTest {
 protected:
  void SetUp() override {
    qbtest::PortalFolderTest::SetUp();
    // The marker stands on the first line, and the edit and icon pages copy this file's head.
    portal.Write("index.html",
                 "<!--qb-->\n<html><head><title>t</title></head>\n<body bgcolor=white>\n<todo_show1>\n</body></html>\n");
    // A record is hash, date, icon, colour, palette name and comment lines, closed by "<--EOM-->".
    // The first has no icon and a two-line comment; the second has an icon and an empty comment;
    // the third uses the palette name OTHER, which neither entry form offers.
    portal.Write("QuintabelleData/ToDo.log",
                 "49774252\r\n24/01/05(Fri) 12:34:56\r\n\r\n77CCFF\r\nWRITE1\r\n"
                 "Milk <b>\r\nhttp://x.jp/a\r\n<--EOM-->\r\n"
                 "11111111\r\n24/01/04(Thu) 09:00:00\r\nstar.gif\r\nDF0000\r\nWRITE2\r\n\r\n<--EOM-->\r\n"
                 "22222222\r\n24/01/03(Wed) 08:00:00\r\n\r\nFFFFFF\r\nOTHER\r\nx\r\n<--EOM-->\r\n");
    // Entries keep the file's order, and the lists below show them in that order.
    todo.Load();
  }
  // Of these five files, only a.gif, star.gif and x&"y.gif appear in the expected option lists:
  // the name with a leading dot and the file in a subfolder are never offered.
  void AddIcons() {
    for (const char* name : {"a.gif", "star.gif", "x&\"y.gif", ".hidden.gif", "sub/inner.gif"})
      portal.Write(std::string("QuintabelleData/Icon/") + name, "GIF");
  }
  // The page that a command generated, and the answer's path.
  std::string Command(const std::string& params, int expected = 1) {
    // The page path must be set before each command, because the edit and icon pages take their
    // head and their link target from it. A command that writes a page replaces the path (see
    // "tmp" below).
    request.SetFilePath("index.html");
    // 1 means the command was handled and 0 means it was refused; the params are printed on a
    // mismatch.
    EXPECT_EQ(todo.HandleRequest(params, request), expected) << params;
    return qbtest::GeneratedPage(request);
  }

  // The system under test, loaded from the store written in SetUp.
  ToDoSystem todo;
  // Carries the page path in and the generated page and its path out.
  RequestInfo request;
};

TEST_F(ToDoBlocksTest, ListLayoutOneShowsDateIconAndEscapedComment) {
  std::string out;
  // The icon folder link for index.html makes the img src "./QuintabelleData/Icon/star.gif" in the
  // second entry.
  todo.WriteListBlock1(out, "index.html", IconFolderLink("index.html"));
  // An entry without an icon gets an empty first cell. In the comment a space becomes &nbsp;, "<"
  // and ">" become entities, the line break becomes <br>, and the URL line becomes a link that
  // opens in a new window.
  std::string first =
      "\r\n<p><table border=1 width='100%' cellcpacing=0 cellpadding=2><tr><td style=\"border-style: solid;\">\r\n"
      "<table border=0 width='100%' cellcpacing=0 cellpadding=2><tr><td><p>\r\n"
      "24/01/05(Fri) 12:34:56\r\n</p></td><td align=\"right\">\r\n"
      "<a href=\"./index.html?system=ToDo&mode=age&hash=49774252\">▲</a>"
      "<a href=\"./index.html?system=ToDo&mode=sage&hash=49774252\">▼</a>\r\n"
      "[<a href=\"./index.html?system=ToDo&mode=edit&hash=49774252\">edit</a>]"
      "[<a href=\"./index.html?system=ToDo&mode=del&hash=49774252\">del</a>]\r\n"
      "</td></tr></table><table border=0><tr><td>\r\n"
      "</td><td style=\"padding-left:20;\"><p>\r\n"
      "<font color=\"77CCFF\">\r\n"
      "Milk&nbsp;&lt;b&gt;<br><a href=\"http://x.jp/a\" target=\"_blank\">http://x.jp/a</a>"
      "\r\n</p></font></td></tr></table></td></tr></table></p>\r\n";
  // The second entry has an icon and an empty comment: the img line appears, and the text between
  // the font tag and its end is only the line break.
  std::string second =
      "\r\n<p><table border=1 width='100%' cellcpacing=0 cellpadding=2><tr><td style=\"border-style: solid;\">\r\n"
      "<table border=0 width='100%' cellcpacing=0 cellpadding=2><tr><td><p>\r\n"
      "24/01/04(Thu) 09:00:00\r\n</p></td><td align=\"right\">\r\n"
      "<a href=\"./index.html?system=ToDo&mode=age&hash=11111111\">▲</a>"
      "<a href=\"./index.html?system=ToDo&mode=sage&hash=11111111\">▼</a>\r\n"
      "[<a href=\"./index.html?system=ToDo&mode=edit&hash=11111111\">edit</a>]"
      "[<a href=\"./index.html?system=ToDo&mode=del&hash=11111111\">del</a>]\r\n"
      "</td></tr></table><table border=0><tr><td>\r\n"
      "<img src=\"./QuintabelleData/Icon/star.gif\" alt=\"star.gif\">\r\n"
      "</td><td style=\"padding-left:20;\"><p>\r\n"
      "<font color=\"DF0000\">\r\n"
      "\r\n</p></font></td></tr></table></td></tr></table></p>\r\n";
  // ASSERT stops the test here, so the next offset, which is built on first.size(), is only used
  // once the first block has matched.
  ASSERT_EQ(out.substr(0, first.size()), first);
  ASSERT_EQ(out.substr(first.size(), second.size()), second);
  // Every entry is shown, whatever its palette.
  EXPECT_NE(out.find("<font color=\"FFFFFF\">\r\nx\r\n", first.size() + second.size()), std::string::npos);
}

// Layout two puts the text beside the links and takes the page name as given, here p.html.
TEST_F(ToDoBlocksTest, ListLayoutTwoShowsTextAndLinks) {
  std::string out;
  todo.WriteListBlock2(out, "p.html");
  std::string first =
      "\r\n<table border=1 width='100%' cellcpacing=0 cellpadding=2><tr><td style=\"border-style: solid;\">\r\n"
      "<table border=0 width='100%' cellcpacing=0 cellpadding=2><tr><td><p><font color=\"77CCFF\">\r\n"
      "Milk&nbsp;&lt;b&gt;<br><a href=\"http://x.jp/a\" target=\"_blank\">http://x.jp/a</a>"
      "\r\n</font></p></td><td align=\"right\">\r\n"
      "<a href=\"./p.html?system=ToDo&mode=age&hash=49774252\">▲</a>"
      "<a href=\"./p.html?system=ToDo&mode=sage&hash=49774252\">▼</a>\r\n"
      "[<a href=\"./p.html?system=ToDo&mode=edit&hash=49774252\">edit</a>]"
      "[<a href=\"./p.html?system=ToDo&mode=del&hash=49774252\">del</a>]\r\n"
      "</td></tr></table>\r\n"
      "</td></tr></table>\r\n";
  // Checks only the first block; the next line shows where the second one starts.
  ASSERT_EQ(out.substr(0, first.size()), first);
  // The icon is not shown in this layout.
  EXPECT_EQ(out.find("<img"), std::string::npos);
  // The second block starts right where the first ends, with the same outer table.
  EXPECT_EQ(out.find("\r\n<table border=1", first.size()), first.size());
}

// The bytes between the palette buttons and the icon select, shared by both entry forms and the
// edit page.
const std::string kFormTail =
    "</td></tr></table></td></tr><tr><td>\r\n"
    "<table border=0 width=\"100%\" cellspacing=0><tr><td>\r\n"
    "<b>イメージ</b></td><td>\r\n";

// A list made from the very same entries, page and icon folder is copied;
// a change of any of them makes it anew.
TEST_F(ToDoBlocksTest, ListsWrittenAgainFollowTheEntriesAndThePage) {
  // Two writes with the same entries, page and icon folder must give equal text.
  std::string first, again;
  todo.WriteListBlock1(first, "index.html", IconFolderLink("index.html"));
  todo.WriteListBlock1(again, "index.html", IconFolderLink("index.html"));
  EXPECT_EQ(again, first);
  std::string otherPage;
  // Another page name and icon folder: the links must follow sub.html and none may keep
  // index.html.
  todo.WriteListBlock1(otherPage, "sub.html", IconFolderLink("a/sub.html"));
  EXPECT_NE(otherPage.find("./sub.html?system=ToDo"), std::string::npos);
  EXPECT_EQ(otherPage.find("./index.html?system=ToDo"), std::string::npos);
  std::string two;
  todo.WriteListBlock2(two, "index.html");
  // sage moves 49774252 down one place, past 11111111, so the next list must differ and show
  // 11111111 first.
  Command("system=ToDo&mode=sage&hash=49774252");
  std::string moved;
  todo.WriteListBlock2(moved, "index.html");
  EXPECT_NE(moved, two);
  EXPECT_LT(moved.find("hash=11111111"), moved.find("hash=49774252"));
}

TEST_F(ToDoBlocksTest, EntryFormsOfferTheirPaletteAndTheVisibleIcons) {
  AddIcons();
  // The option list starts with an empty "なし" choice, then shows the visible icons with each name
  // escaped (& to &amp;, " to &quot;) in both its value and its text, followed by the preview and
  // add links.
  const std::string options =
      "<option value=>なし\r\n"
      "<option value=\"a.gif\">a.gif\r\n"
      "<option value=\"star.gif\">star.gif\r\n"
      "<option value=\"x&amp;&quot;y.gif\">x&amp;&quot;y.gif\r\n"
      "</select> &nbsp;\r\n"
      "[<a href=\"./index.html?system=ToDo&mode=IconPreview\" target=\"_blank\">参照</a>]\r\n"
      "[<a href=\"./index.html?system=ToDo&mode=IconAddForm\">追加</a>]\r\n"
      "</td><td align=\"right\">\r\n";
  std::string form1;
  // The WRITE1 form posts a regist with table WRITE1. White comes first and is checked, followed
  // by that palette's seven colours.
  todo.WriteEntryFormBlock1(form1, "index.html");
  EXPECT_EQ(form1,
            "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
            "<input type=hidden name=system value=\"ToDo\">\r\n"
            "<input type=hidden name=mode value=\"regist\">\r\n"
            "<input type=hidden name=table value=\"WRITE1\">\r\n"
            "<table border=0 cellspacing=0><tr><td>\r\n"
            "<textarea cols=50 rows=5 name=comment wrap=\"soft\" class=\"input_form\"></textarea>\r\n"
            "</td></tr><tr><td><table border=0 cellspacing=0><tr>\r\n"
            "<td><b>文字色</b></td><td>\r\n" +
                Button("FFFFFF", " checked") +
                Buttons({"77CCFF", "FFFF88", "88FFDD", "FF8888", "88FF88", "FF9966", "000000"}) + kFormTail +
                "<select name=icon  class=\"input_form\">\r\n" + options +
                "<input type=submit value=\"記入\"  class=\"input_form\">\r\n"
                "</td></tr></table></td></tr></table></form>\r\n");
  std::string form2;
  // The WRITE2 form has the same structure, with the WRITE2 palette and table value.
  todo.WriteEntryFormBlock2(form2, "index.html");
  EXPECT_EQ(form2,
            "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
            "<input type=hidden name=system value=\"ToDo\">\r\n"
            "<input type=hidden name=mode value=\"regist\">\r\n"
            "<input type=hidden name=table value=\"WRITE2\">\r\n"
            "<table border=0 cellspacing=0><tr><td>\r\n"
            "<textarea cols=50 rows=5 name=comment wrap=\"soft\"  class=\"input_form\"></textarea>\r\n"
            "</td></tr><tr><td><table border=0 cellspacing=0><tr>\r\n"
            "<td><b>文字色</b></td><td>\r\n" +
                Button("FFFFFF", " checked") +
                Buttons({"DF0000", "008040", "0000FF", "C100C1", "FF80C0", "FF8040", "000000"}) + kFormTail +
                "<select name=icon  class=\"input_form\">\r\n" + options +
                "<input type=submit value=\"記入\" class=\"input_form\">\r\n"
                "</td></tr></table></td></tr></table></form>\r\n");
}

// A folder holding only a hidden file and a subfolder must give a select with nothing but the
// empty choice.
TEST_F(ToDoBlocksTest, EmptyIconFolderOffersOnlyNone) {
  portal.Write("QuintabelleData/Icon/.only-hidden", "x");
  platform::MakeDirectory("QuintabelleData/Icon/folder");
  std::string form;
  todo.WriteEntryFormBlock1(form, "index.html");
  EXPECT_NE(form.find("class=\"input_form\">\r\n<option value=>なし\r\n</select>"), std::string::npos);
}

// The expected edit page: the page head, then a rewrite form that carries the hash and date as
// hidden fields. The comment follows a line break inside the text area, then come the buttons, the
// icon select with its empty choice first, the edit button, a back link and the closing tags.
std::string EditPage(const std::string& hash, const std::string& date, const std::string& comment,
                     const std::string& buttons, const std::string& options) {
  return kHead +
         "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
         "<input type=hidden name=system value=\"ToDo\">\r\n"
         "<input type=hidden name=mode value=\"rewrite\">\r\n"
         "<input type=hidden name=hash value=\"" +
         hash + "\">\r\n<input type=hidden name=date value=\"" + date +
         "\">\r\n"
         "<table align=\"center\" border=0 cellspacing=0><tr><td>\r\n"
         "<textarea cols=50 rows=5 name=comment wrap=\"soft\" class=\"input_form\">\r\n" +
         comment +
         "</textarea>\r\n"
         "</td></tr><tr><td><table border=0 cellspacing=0><tr>\r\n"
         "<td><b>文字色</b></td><td>\r\n" +
         buttons + kFormTail + "<select name=icon class=\"input_form\">\r\n<option value=>なし\r\n" + options +
         "</select> &nbsp;\r\n"
         "[<a href=\"./index.html?system=ToDo&mode=IconPreview\" target=\"_blank\">参照</a>]\r\n"
         "[<a href=\"./index.html?system=ToDo&mode=IconAddForm\">追加</a>]\r\n"
         "</td><td align=\"right\">\r\n"
         "<input type=submit value=\"編集\" class=\"input_form\">\r\n"
         "</td></tr></table></td></tr></table></form>\r\n"
         "\r\n<p>[<a href=\"./index.html\">戻る</a>]</p>\r\n"
         "</body></html>";
}

// The first entry uses palette WRITE1 and has no icon, so no option is marked selected.
TEST_F(ToDoBlocksTest, EditPagePreselectsTheEntrysColourAndIcon) {
  AddIcons();
  // Palette WRITE1 keeps white checked as well; the text area gets the
  // comment with "<" and ">" as entities, so it posts back the stored bytes.
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=edit&hash=49774252"),
            EditPage("49774252", "24/01/05(Fri) 12:34:56", "Milk &lt;b&gt;\r\nhttp://x.jp/a",
                     Button("FFFFFF", " checked") + Button("77CCFF", " checked") +
                         Buttons({"FFFF88", "88FFDD", "FF8888", "88FF88", "FF9966", "000000"}),
                     "<option value=\"a.gif\">a.gif\r\n<option value=\"star.gif\">star.gif\r\n"
                     "<option value=\"x&amp;&quot;y.gif\">x&amp;&quot;y.gif\r\n"));
  // After a page is written, the request's path becomes "tmp", the name under which the generated
  // page is read back.
  EXPECT_EQ(request.filePath, "tmp");
  // Palette WRITE2 has no white preselected.
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=edit&hash=11111111"),
            EditPage("11111111", "24/01/04(Thu) 09:00:00", "",
                     Button("FFFFFF") + Button("DF0000", " checked") +
                         Buttons({"008040", "0000FF", "C100C1", "FF80C0", "FF8040", "000000"}),
                     "<option value=\"a.gif\">a.gif\r\n<option value=\"star.gif\" selected>star.gif\r\n"
                     "<option value=\"x&amp;&quot;y.gif\">x&amp;&quot;y.gif\r\n"));
  // Any other palette name: no buttons at all.
  std::string other = Command("/index.html?system=ToDo&mode=edit&hash=22222222");
  // For palette OTHER, the colour cell is closed right after its label.
  EXPECT_NE(other.find("<td><b>文字色</b></td><td>\r\n</td></tr></table>"), std::string::npos);
}

TEST_F(ToDoBlocksTest, EditPageNeedsTheEntryAndThePageHead) {
  // A fresh request starts with pageGenerated false, so the check at the end shows that none of
  // the failing calls wrote a page.
  request = RequestInfo();
  // An unknown hash is refused, and so is a missing one on the next line.
  Command("/index.html?system=ToDo&mode=edit&hash=99999999", 0);
  Command("/index.html?system=ToDo&mode=edit", 0);
  // A refused command leaves the page path as it was set.
  EXPECT_EQ(request.filePath, "index.html");
  // The head comes from the page the link was on; a missing page, or one
  // outside the portal folder, gives no edit page.
  portal.Write("QuintabelleData/secret.html", "x\n<body>\n");
  // The cases are a page that does not exist, a path that climbs out of the portal folder, and an
  // absolute path.
  for (const char* path : {"none.html", "../index.html", "/etc/hostname"}) {
    request.SetFilePath(path);
    EXPECT_EQ(todo.HandleRequest("mode=edit&hash=49774252", request), 0) << path;
    EXPECT_EQ(request.filePath, path);
  }
  EXPECT_FALSE(request.pageGenerated);
}

// path: the name as the link writes it, when it differs.
std::string IconCell(const std::string& name, const std::string& path = "") {
  // name is the escaped text used for alt and the caption; path, when given, is the encoded form
  // placed in src.
  return "<td align=\"center\"><img src=\"./QuintabelleData/Icon/" + (path.empty() ? name : path) + "\" alt=\"" +
         name + "\"><br>" + name + "\r\n</td>";
}

TEST_F(ToDoBlocksTest, IconPreviewTableHasFourIconsARow) {
  // The preview page is the head, a close link that also shuts the window, and the table that
  // holds the cells.
  const std::string start = kHead + "\r\n<p>[<a href=\"./index.html\" onclick=\"window.close()\">閉じる</a>]</p>\r\n" +
                            "\r\n<table bordar=1 align=\"center\">\r\n";
  const std::string end = "</table></body></html>";
  // An existing folder always has "." and "..": one empty row.
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=IconPreview"), start + "<tr></tr>" + end);
  // The preview is a generated page too.
  EXPECT_EQ(request.filePath, "tmp");
  // A hidden file is not shown, so the four files that follow fill exactly one row.
  portal.Write("QuintabelleData/Icon/.hidden.gif", "x");
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) portal.Write(std::string("QuintabelleData/Icon/") + name, "x");
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=IconPreview"),
            start + "<tr>" + IconCell("a.gif") + IconCell("b.gif") + IconCell("c.gif") + IconCell("d.gif") +
                "</tr>" + end);
  // A fifth icon opens a second row. Its name is HTML-escaped in the text and alt (&amp;, &lt;,
  // &gt;) and percent-encoded in src (%26, %3C, %3E).
  portal.Write("QuintabelleData/Icon/e&<f>.gif", "x");
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=IconPreview"),
            start + "<tr>" + IconCell("a.gif") + IconCell("b.gif") + IconCell("c.gif") + IconCell("d.gif") +
                "</tr><tr>" + IconCell("e&amp;&lt;f&gt;.gif", "e%26%3Cf%3E.gif") + "</tr>" + end);
}

TEST_F(ToDoBlocksTest, IconAddPageUploadsTheFileToIconAdd) {
  // The form posts as multipart to IconAdd with a file field named path; the accept list covers
  // the six image types by extension and by MIME type.
  EXPECT_EQ(Command("/index.html?system=ToDo&mode=IconAddForm"),
            kHead +
                "\r\n<table bordar=0 align=\"center\"><tr><td>"
                "\r\n<form method=\"POST\" action=\"./index.html\" enctype=\"multipart/form-data\">\r\n"
                "<input type=hidden name=system value=\"ToDo\">\r\n"
                "<input type=hidden name=mode value=\"IconAdd\">\r\n"
                "<p>画像ファイルを選択してください。</p>\r\n"
                "<p>PNG・GIF・JPEG・BMP・ICO・WebP の画像を 1 MiB まで追加できます。</p>\r\n"
                "<input name=path type=file size=\"50\" accept=\".png,.gif,.jpg,.jpeg,.bmp,.ico,.webp,"
                "image/png,image/gif,image/jpeg,image/bmp,image/x-icon,image/webp\">\r\n"
                "<input type=submit value=\"追加\">\r\n"
                "</form></td></tr></table>\r\n"
                "\r\n<p>[<a href=\"./index.html\">戻る</a>]</p>\r\n"
                "</body></html>");
  // A fresh request, so pageGenerated can only be set by the two calls below.
  request = RequestInfo();
  request.SetFilePath("none.html");
  // Without an existing page there is no head to copy, so both icon pages are refused.
  EXPECT_EQ(todo.HandleRequest("mode=IconAddForm", request), 0);
  EXPECT_EQ(todo.HandleRequest("mode=IconPreview", request), 0);
  EXPECT_FALSE(request.pageGenerated);
}

}  // namespace

TEST_F(ToDoBlocksTest, PagesForAPageInAFolderPostBackToThatPage) {
  // The browser resolves "./page.html" against /sub/page.html; the folder
  // written again would lead to /sub/sub/page.html.
  portal.Write("sub/page.html", "<!--qb-->\n<html><head></head>\n<body>\n");
  // Both the edit page and the add form must post back to the page itself.
  for (const char* params : {"/sub/page.html?system=ToDo&mode=edit&hash=49774252",
                             "/sub/page.html?system=ToDo&mode=IconAddForm"}) {
    // The path is relative to the portal folder, so it still includes the subfolder.
    request.SetFilePath("sub/page.html");
    ASSERT_EQ(todo.HandleRequest(params, request), 1) << params;
    std::string page = qbtest::GeneratedPage(request);
    EXPECT_NE(page.find("<form method=\"POST\" action=\"./page.html\""), std::string::npos) << params;
    // No link on the page may repeat the subfolder.
    EXPECT_EQ(page.find("sub/"), std::string::npos) << params;
  }
}
