// Memos: the list and form blocks, saving, and the memo page.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "server/core/html_escape.h"
#include "server/core/params.h"
#include "server/memo/memo_name.h"
#include "server/memo/memo_system.h"
#include "support/generated_page.h"
#include "support/portal_folder.h"

namespace {

// The tests read, write and list files by bare names and ".", so they treat the current directory
// as the portal folder that holds QuintabelleData.
class MemoTest : public qbtest::PortalFolderTest {
 protected:
  // Puts the request back on index.html before every call, since the memo page moves filePath to
  // "tmp". The tests read a return of 0 as a request refused with nothing written.
  int Run(const std::string& params) {
    request.SetFilePath("index.html");
    return memo.HandleRequest(params, request);
  }

  MemoSystem memo;
  // Holds the error status, message and kept text of a refused save and the generated page's path.
  // Run does not reset it, so a test that checks errors after a refusal assigns a fresh one.
  RequestInfo request;
  std::string text;
};

TEST_F(MemoTest, ListLinksVisibleMemoFilesWithEncodedNames) {
  std::string out;
  // With no memo in the folder, the block is only the no-memo paragraph.
  memo.WriteMemoListBlock(out, "index.html");
  EXPECT_EQ(out, "<p>現在保存されたメモはありません。</p>");
  // None of these is listed: a page, a dot-file, a name with more after ".txt", and a directory
  // whose name ends in ".txt".
  portal.Write("index.html", "x");
  portal.Write(".h.txt", "hidden");
  portal.Write("a.txt.bak", "not a memo name");
  platform::MakeDirectory("x.txt");
  out.clear();
  memo.WriteMemoListBlock(out, "index.html");
  EXPECT_EQ(out, "<p>現在保存されたメモはありません。</p>");

  portal.Write("notes.txt", "n");
  portal.Write("UPPER.TXT", "u");
  portal.Write("my+memo.txt", "m");
  portal.Write("x&<\"b\">.txt", "e");
  out.clear();
  // Links come in byte order, upper case before lower. The name is form-encoded in the query and
  // HTML-escaped as the link text, and the page name passed in becomes the link target.
  memo.WriteMemoListBlock(out, "p.html");
  EXPECT_EQ(out,
            "<a href=\"./p.html?system=Memo&mode=show&name=UPPER.TXT\" target=\"_blank\">UPPER.TXT</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=my%2Bmemo.txt\" target=\"_blank\">my+memo.txt</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=notes.txt\" target=\"_blank\">notes.txt</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=x%26%3C%22b%22%3E.txt\" target=\"_blank\">"
            "x&amp;&lt;&quot;b&quot;&gt;.txt</a><br>\r\n");
}

// Builds the expected form for one local time: the subject defaults to an untitled name stamped to
// the minute, and the textarea starts with the full date and time.
std::string MemoForm(const std::tm& t) {
  return "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
         "<input type=hidden name=system value=\"Memo\">\r\n"
         "<input type=hidden name=mode value=\"regist\">\r\n<p>"
         "<input type=text   name=subject size=100 value=\"無題" +
         platform::FormatTime("%m月%d日[%H時%M分]", t) +
         ".txt\"  class=\"input_form\">\r\n"
         "<input type=submit value=\"記入\"  class=\"input_form\"></p>\r\n"
         "<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">" +
         platform::FormatTime("%y/%m/%d(%a) %H:%M:%S", t) + "</textarea>\r\n</form>\r\n";
}

TEST_F(MemoTest, FormOffersAnUntitledNameAndTheTime) {
  std::tm before{};
  platform::ToLocalTime(platform::Now(), before);
  std::string out;
  memo.WriteMemoFormBlock(out, "index.html");
  std::tm after{};
  platform::ToLocalTime(platform::Now(), after);
  // The clock is read before and after the block is written, and either reading may match, so a
  // minute turning during the call does not fail the test.
  EXPECT_TRUE(out == MemoForm(before) || out == MemoForm(after)) << out;
}

TEST_F(MemoTest, SaveWritesTheRestOfTheBodyUnderTheTypedName) {
  // The name is decoded as forms are ("+" is the blank typed); the text
  // runs to the end of the body, "&" included.
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=my+memo%2B%82%A0.txt&comment=line+1%0D%0Aa%26b&c=d"), 1);
  EXPECT_EQ(platform::ReadWholeFile("my memo+あ.txt", text), true);
  EXPECT_EQ(text, "line 1\r\na&b&c=d");
  // The page that follows says so, once.
  std::string list;
  memo.WriteMemoListBlock(list, "index.html");
  // The notice must lead the first list block after the save; the second block checks that it has
  // been used up.
  EXPECT_EQ(list.rfind("<p class=\"qb_notice\"><b>メモ「my memo+あ.txt」を保存しました。</b></p>\r\n", 0), 0u) << list;
  list.clear();
  memo.WriteMemoListBlock(list, "index.html");
  EXPECT_EQ(list.find("qb_notice"), std::string::npos);
  // A name that holds a field name is still only a name.
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=comment=subject.txt&comment=body"), 1);
  EXPECT_EQ(portal.Read("comment=subject.txt"), "body");
}

// What becomes of a subject: a memo name ending in ".txt", never the name
// of a portal page, the settings file or an existing memo.
TEST_F(MemoTest, NewMemoNamesNeverReplaceAFile) {
  // Stderr is captured and then discarded around the saves; only the files are checked.
  testing::internal::CaptureStderr();
  portal.Write("index.html", "portal page");
  portal.Write("Quintabelle.ini", "[SYSTEM]");
  portal.Write("old.txt", "old memo");
  portal.Write("tmp", "scratch");
  // Rows run in order and build on the files earlier rows made. The second "old.txt" finds "old
  // (2).txt" taken and gets "(3)", and "old" first gains ".txt" and then gets "(4)". A subject
  // already ending in ".TXT" keeps its case, and a subject that already ends in " (2)" gets a
  // second " (2)" rather than "(3)".
  const struct {
    std::string subject;
    std::string savedAs;
  } cases[] = {
      {"index.html", "index.html.txt"},
      {"Quintabelle.ini", "Quintabelle.ini.txt"},
      {"tmp", "tmp.txt"},
      {"old.txt", "old (2).txt"},
      {"old.txt", "old (3).txt"},
      {"old", "old (4).txt"},  // ".txt" added, then the next free name
      {"Case.TXT", "Case.TXT"},
      {"Case.TXT", "Case (2).TXT"},
      {"無題01月05日[12時34分].txt", "無題01月05日[12時34分].txt"},  // the default subject twice in a minute
      {"無題01月05日[12時34分].txt", "無題01月05日[12時34分] (2).txt"},
      {"名前 (2).txt", "名前 (2).txt"},
      {"名前 (2).txt", "名前 (2) (2).txt"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Numbered bodies let each saved file be matched to its own row.
    std::string body = "m" + std::to_string(++n);
    std::string encoded;
    // Every byte is percent-encoded, ASCII included, so no character of the subject can be read as
    // a form delimiter or a blank; "tmp" becomes %74%6D%70.
    for (char ch : c.subject) {
      char hex[4];
      // Four bytes hold "%", two hex digits and the terminator. The unsigned cast keeps bytes at
      // 0x80 and above from printing as negative values with extra digits.
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
      encoded += hex;
    }
    EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + encoded + "&comment=" + body), 1) << c.subject;
    std::string saved;
    EXPECT_TRUE(platform::ReadWholeFile(c.savedAs, saved)) << c.savedAs;
    EXPECT_EQ(saved, body) << c.savedAs;
  }
  testing::internal::GetCapturedStderr();
  // The files whose names the subjects took are unchanged.
  EXPECT_EQ(portal.Read("index.html"), "portal page");
  EXPECT_EQ(portal.Read("Quintabelle.ini"), "[SYSTEM]");
  EXPECT_EQ(portal.Read("old.txt"), "old memo");
  EXPECT_EQ(portal.Read("tmp"), "scratch");
}

TEST_F(MemoTest, RefusedNamesWriteNothing) {
  portal.Write("sub/keep.txt", "k");
  // Refused: folder separators of either kind (one after a lead byte), a drive colon, control
  // bytes, a leading dot, an empty subject, no comment field, a name over the length limit, a
  // sixteen-letter mode and no mode at all.
  const std::string refused[] = {
      "system=Memo&mode=regist&subject=..%5Cx.txt&comment=a",
      "system=Memo&mode=regist&subject=..%2Fx.txt&comment=a",
      "system=Memo&mode=regist&subject=sub/keep.txt&comment=a",
      "system=Memo&mode=regist&subject=C%3Ax.txt&comment=a",
      "system=Memo&mode=regist&subject=%82/x.txt&comment=a",  // "/" after a lead byte is still a folder
      "system=Memo&mode=regist&subject=x%00.txt&comment=a",
      "system=Memo&mode=regist&subject=x%0D%0A.txt&comment=a",
      "system=Memo&mode=regist&subject=x%09y.txt&comment=a",
      "system=Memo&mode=regist&subject=x%7F.txt&comment=a",
      "system=Memo&mode=regist&subject=.hidden.txt&comment=a",
      "system=Memo&mode=regist&subject=.txt&comment=a",
      "system=Memo&mode=regist&subject=&comment=a",
      "system=Memo&mode=regist&subject=no-text.txt",
      "system=Memo&mode=regist&subject=" + std::string(252, 'n') + "&comment=a",  // 256 bytes with ".txt"
      "system=Memo&mode=" + std::string(16, 'r'),
      "system=Memo",
  };
  // Only 60 characters are printed, so the 252-letter row stays readable.
  for (const std::string& params : refused) EXPECT_EQ(Run(params), 0) << params.substr(0, 60);
  EXPECT_EQ(portal.Read("sub/keep.txt"), "k");
  std::vector<std::string> names;
  for (const platform::DirEntry& e : platform::ListDirectory(".")) names.push_back(e.name);
  // Only the data folder and the subfolder remain, so no refused request created anything.
  EXPECT_EQ(names, (std::vector<std::string>{"QuintabelleData", "sub"}));
  testing::internal::CaptureStderr();
  // 251 letters plus ".txt" is 255 bytes, the longest allowed, so this one is saved where 252
  // letters were refused.
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + std::string(251, 'n') + "&comment=a"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Run("system=Memo&mode=search"), 1);  // no such command: nothing done
}

// Concatenates piece the given number of times; zero or fewer gives an empty string.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A full-width character takes two bytes in the program but three on
// disk; an emoji nine as its reference but four on disk. A name is held to
// 255 bytes in both.
TEST_F(MemoTest, NamesAreHeldToTheLengthTheDiskTakes) {
  const std::string kanji = "亜";
  // The emoji is held as its character reference, so 28 of them fail on the in-program length even
  // though on disk they would take only 28 × 4 + 4 = 116 bytes.
  const std::string emoji = "&#128512;";
  const struct {
    std::string subject;
    bool tooLong;
  } cases[] = {
      {Repeat(kanji, 83), false},          {Repeat(kanji, 84), true},  // 253 and 256 bytes with ".txt"
      {Repeat(kanji, 83) + ".txt", false}, {Repeat(kanji, 84) + ".TXT", true},
      {std::string(251, 'n'), false},      {std::string(252, 'n'), true},
      {Repeat(emoji, 27), false},          {Repeat(emoji, 28), true},  // 247 and 256 bytes in the program
  };
  // A subject already ending in ".txt", in any case, gets no second suffix, so the 83-kanji and
  // 84-kanji rows give the same result with or without it.
  for (const auto& c : cases) EXPECT_EQ(MemoNameOfSubject(c.subject).has_value(), !c.tooLong) << c.subject;

  // Too long for the disk: refused as too long, the limit told in characters.
  std::string tooLong = EncodeFormValue(Repeat(kanji, 84));
  // A refused save reports status 400 and states the limit in both kinds of character. It hands
  // the typed text back in error.text so the text is not lost, and it writes nothing.
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + tooLong + "&comment=kept"), 0);
  EXPECT_EQ(request.error.status, 400);
  EXPECT_NE(request.error.message.find("漢字やかななら 83 文字、半角の英数字なら 251 文字まで"), std::string::npos)
      << request.error.message;
  EXPECT_EQ(request.error.text, "kept");
  EXPECT_EQ(platform::ListDirectory(".").size(), 1u);  // QuintabelleData only

  // At the limit it is saved; the next free name cuts the stem to fit.
  testing::internal::CaptureStderr();
  std::string longest = EncodeFormValue(Repeat(kanji, 83));
  // A fresh request clears the 400 so that the status check below sees only these two saves.
  request = RequestInfo();
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + longest + "&comment=1"), 1);
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + longest + "&comment=2"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(request.error.status, 0) << request.error.message;
  std::string saved;
  EXPECT_TRUE(platform::ReadWholeFile(Repeat(kanji, 83) + ".txt", saved));
  EXPECT_EQ(saved, "1");
  // The second save finds the 83-kanji name taken. " (2)" adds four bytes, so one kanji is dropped
  // from the stem: 82 × 3 + 4 + 4 = 254 bytes.
  EXPECT_TRUE(platform::ReadWholeFile(Repeat(kanji, 82) + " (2).txt", saved));  // 254 bytes on disk
  EXPECT_EQ(saved, "2");
}

TEST(MemoName, IsMemoFileName) {
  const struct {
    std::string name;
    bool memo;
  } cases[] = {
      {"a.txt", true},   {"A.TXT", true},      {"表.txt", true},  // "表" ends in the byte of "\"
      {"a b+c&%#.txt", true}, {std::string(251, 'n') + ".txt", true},
      {"a.txt.bak", false}, {"index.html", false}, {".a.txt", false}, {"..txt", false}, {".txt", false},
      {"", false},       {"a\\b.txt", false}, {"a/b.txt", false}, {"c:b.txt", false}, {"a\rb.txt", false},
      {std::string("a\0b.txt", 7), false},  {std::string(252, 'n') + ".txt", false},
  };
  // Accepted names end in ".txt" in any case and have a visible stem of at most 255 bytes in all.
  // They hold no folder part, drive colon, control byte or leading dot.
  for (const auto& c : cases) EXPECT_EQ(IsMemoFileName(c.name), c.memo) << c.name;
  // MemoNameOfSubject appends ".txt" only when the subject lacks it in every case, and returns
  // nothing for a subject that has a folder part.
  EXPECT_EQ(MemoNameOfSubject("x"), "x.txt");
  EXPECT_EQ(MemoNameOfSubject("x.Txt"), "x.Txt");
  EXPECT_EQ(MemoNameOfSubject("a/b"), std::nullopt);
}

// Every name that the list links to opens its own memo.
TEST_F(MemoTest, ListLinksOpenTheirMemoForEveryName) {
  // The page starts with the same first line as the other page fixtures; each memo name below
  // holds a character that form or URL encoding treats specially.
  portal.Write("index.html", "<!--qb-->\n<html><head></head>\n<body>\n");
  const std::string names[] = {"a&b.txt", "100%.txt", "#1.txt", "a+b.txt", "a b.txt", "%41.txt", "日本.txt"};
  for (const std::string& name : names) ASSERT_TRUE(platform::WriteFileAtomic(name, "text of " + name));
  std::string list;
  memo.WriteMemoListBlock(list, "index.html");
  for (const std::string& name : names) {
    // Each link is followed as written: the href without its leading "." goes to Run. The
    // generated page must then hold that memo's own text, HTML-escaped, so the list's encoding and
    // the show mode's decoding undo each other for every name.
    std::string href = "./index.html?system=Memo&mode=show&name=" + EncodeFormValue(name);
    ASSERT_NE(list.find("<a href=\"" + href + "\""), std::string::npos) << name;
    ASSERT_EQ(Run(href.substr(1)), 1) << name;
    EXPECT_NE(qbtest::GeneratedPage(request).find(">\r\ntext of " + EscapeHtml(name) + "</textarea>"), std::string::npos) << name;
  }
}

TEST_F(MemoTest, MemoPageSaveReplacesOrRenamesItsOwnMemoOnly) {
  testing::internal::CaptureStderr();
  portal.Write("a b.txt", "A");
  portal.Write("other.txt", "O");
  // The page of "a b.txt" posts its name (a blank as "+") and the subject.
  EXPECT_EQ(Run("system=Memo&mode=rewrite&name=a+b.txt&subject=a+b.txt&comment=A2"), 1);
  EXPECT_EQ(portal.Read("a b.txt"), "A2");
  // A changed subject renames it: the old name is gone, no copy is left.
  EXPECT_EQ(Run("system=Memo&mode=rewrite&name=a+b.txt&subject=new&comment=N"), 1);
  EXPECT_EQ(portal.Read("new.txt"), "N");
  EXPECT_FALSE(portal.Has("a b.txt"));
  // Never over another memo: the next free name.
  EXPECT_EQ(Run("system=Memo&mode=rewrite&name=new.txt&subject=other.txt&comment=X"), 1);
  // The other memo keeps its text.
  EXPECT_EQ(portal.Read("other.txt"), "O");
  EXPECT_EQ(portal.Read("other (2).txt"), "X");
  EXPECT_FALSE(portal.Has("new.txt"));
  // A post without the page's name is a new memo.
  EXPECT_EQ(Run("system=Memo&mode=rewrite&subject=other+(2).txt&comment=Y"), 1);
  // Since "other (2).txt" exists, the new memo gets " (2)" after the whole stem rather than a
  // higher number.
  EXPECT_EQ(portal.Read("other (2) (2).txt"), "Y");
  EXPECT_EQ(portal.Read("other (2).txt"), "X");
  testing::internal::GetCapturedStderr();
}

TEST(MemoName, OnlyMemoFileNamesAreDeletable) {
  const struct {
    const char* name;
    bool deletable;
  } cases[] = {
      {"notes.txt", true},      {"a.txt.bak", false},   {"表.txt", true},     {"my+memo.txt", true},
      {"index.html", false},    {"Quintabelle.ini", false}, {"tmp", false}, {"", false},
      {".hidden.txt", false},   {"../x.txt", false},   {"sub/x.txt", false}, {"C:x.txt", false},
      {"a\\b.txt", false},      {"QuintabelleData/ToDo.log", false},
  };
  // The rows read as which names may be deleted; each is checked against IsMemoFileName, so files
  // of the portal and of the data folder fail.
  for (const auto& c : cases) EXPECT_EQ(IsMemoFileName(c.name), c.deletable) << c.name;
}

TEST_F(MemoTest, MemoPageShowsTheTextForEditing) {
  portal.Write("index.html", "<!--qb-->\n<html><head></head>\n<body>\n<memo_show>\n");
  portal.Write("my+memo.txt", "a <b>\r\nline two");
  // The parameters may still begin with the page path and "?" and are read all the same.
  EXPECT_EQ(Run("/index.html?system=Memo&mode=show&name=my%2Bmemo.txt"), 1);
  // The memo page is generated into "tmp", and filePath now points there.
  EXPECT_EQ(request.filePath, "tmp");
  // The template's first line is dropped, its line ends become CRLF, and the memo_show line is
  // replaced by the close link, the edit form and the delete form. Both forms carry the memo's
  // name in a hidden field.
  EXPECT_EQ(qbtest::GeneratedPage(request),
            "<html><head></head>\r\n<body>\r\n"
            "\r\n<p>[<a href=\"./index.html\" onclick=\"window.close()\">閉じる</a>]</p>\r\n"
            "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
            "<input type=hidden name=system value=\"Memo\">\r\n"
            "<input type=hidden name=mode value=\"rewrite\">\r\n"
            "<input type=hidden name=name value=\"my+memo.txt\">\r\n"
            "<input type=text   name=subject size=100 value=\"my+memo.txt\" class=\"input_form\">\r\n"
            "<input type=submit value=\"編集\" class=\"input_form\">\r\n"
            "<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">\r\n"
            "a &lt;b&gt;\r\nline two</textarea>\r\n</form>\r\n"
            "<form method=\"POST\" action=\"./index.html\" onsubmit=\"return confirm('このメモを削除しますか？');\">\r\n"
            "<input type=hidden name=system value=\"Memo\">\r\n"
            "<input type=hidden name=mode value=\"del\">\r\n"
            "<input type=hidden name=name value=\"my+memo.txt\">\r\n"
            "<input type=submit value=\"削除\" class=\"input_form\">\r\n"
            "</form>\r\n</body></html>");
  // The name in the value cannot end the attribute.
  portal.Write("q\"<.txt", "");
  EXPECT_EQ(Run("/index.html?system=Memo&mode=show&name=q%22%3C.txt"), 1);
  EXPECT_NE(qbtest::GeneratedPage(request).find("value=\"q&quot;&lt;.txt\" class"), std::string::npos);
}

// Every failure leaves filePath where it was.
TEST_F(MemoTest, MemoPageFailsForMissingMemoOrPage) {
  portal.Write("index.html", "<!--qb-->\n<body>\n");
  portal.Write("long.html", "<!--qb-->\n" + std::string(3000, 'x') + "\n<body>\n");
  portal.Write("a.txt", "a");
  platform::MakeDirectory("dir.txt");
  portal.Write("page.html", "<!--qb-->\n<body>\n");
  // The cases are: no name, an empty name, a missing file, a directory, a path out of the folder,
  // and a name that is not a memo.
  for (const char* params : {"mode=show", "mode=show&name=", "mode=show&name=none.txt", "mode=show&name=dir.txt",
                             "mode=show&name=..%2Fa.txt", "mode=show&name=page.html"}) {
    EXPECT_EQ(Run(params), 0) << params;
    EXPECT_EQ(request.filePath, "index.html");
  }
  // An existing memo is still refused when the page to build from does not exist.
  request.SetFilePath("none.html");
  EXPECT_EQ(memo.HandleRequest("mode=show&name=a.txt", request), 0);
  EXPECT_EQ(request.filePath, "none.html");
  // Long lines of the page come in pieces of 1023 bytes.
  request.SetFilePath("long.html");
  EXPECT_EQ(memo.HandleRequest("mode=show&name=a.txt", request), 1);
  // Only the first piece is checked: 1023 'x' and a CRLF, 1025 bytes in all.
  EXPECT_EQ(qbtest::GeneratedPage(request).substr(0, 1025), std::string(1023, 'x') + "\r\n");
}

}  // namespace
