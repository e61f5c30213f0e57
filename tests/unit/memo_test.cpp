// Memos: the list and form blocks, saving, and the memo page.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/portal_folder.h"
#include "server/memo/memo_name.h"
#include "server/memo/memo_system.h"

namespace {

class MemoTest : public qbtest::PortalFolderTest {
 protected:
  int Run(const std::string& params) {
    request.SetFilePath("index.html");
    return memo.HandleRequest(params, request);
  }

  MemoSystem memo;
  RequestInfo request;
};

TEST_F(MemoTest, ListLinksVisibleFilesWhoseNameHoldsTxt) {
  std::string out;
  memo.WriteMemoListBlock(out, "index.html");
  EXPECT_EQ(out, "<p>現在保存されたメモはありません。</p>");
  portal.Write("index.html", "x");
  portal.Write(".h.txt", "hidden");
  platform::MakeDirectory("x.txt");
  out.clear();
  memo.WriteMemoListBlock(out, "index.html");
  EXPECT_EQ(out, "<p>現在保存されたメモはありません。</p>");

  portal.Write("notes.txt", "n");
  portal.Write("a.txt.bak", "b");
  portal.Write("my+memo.txt", "m");
  portal.Write("x&<\"b\">.txt", "e");
  out.clear();
  memo.WriteMemoListBlock(out, "p.html");
  EXPECT_EQ(out,
            "<a href=\"./p.html?system=Memo&mode=show&name=a.txt.bak\" target=\"_blank\">a.txt.bak</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=my+memo.txt\" target=\"_blank\">my+memo.txt</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=notes.txt\" target=\"_blank\">notes.txt</a><br>\r\n"
            "<a href=\"./p.html?system=Memo&mode=show&name=x&amp;&lt;&quot;b&quot;&gt;.txt\" target=\"_blank\">"
            "x&amp;&lt;&quot;b&quot;&gt;.txt</a><br>\r\n");
}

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
  EXPECT_TRUE(out == MemoForm(before) || out == MemoForm(after)) << out;
}

TEST_F(MemoTest, SaveWritesTheRestOfTheBodyUnderTheTypedName) {
  testing::internal::CaptureStderr();
  // A blank in the name arrives as "+" and stays so; the text runs to the
  // end of the body, "&" included.
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=my+memo%82%A0.txt&comment=line+1%0D%0Aa%26b&c=d"), 1);
  EXPECT_EQ(portal.Read("my+memoあ.txt"), "line 1\r\na&b&c=d");
  // The memo page posts "rewrite": saved the same way, under the new name.
  EXPECT_EQ(Run("system=Memo&mode=rewrite&subject=%83%5C.txt&comment="), 1);
  EXPECT_TRUE(portal.Has("ソ.txt"));
  EXPECT_EQ(portal.Read("ソ.txt"), "");
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(reinterpret_cast<const char*>(u8"メモを保存しました。")), std::string::npos);
}

TEST_F(MemoTest, NamesWithFolderPartsAndOverlongValuesAreRefused) {
  portal.Write("sub/keep.txt", "k");
  const std::string refused[] = {
      "system=Memo&mode=regist&subject=..%5Cx.txt&comment=a",
      "system=Memo&mode=regist&subject=..%2Fx.txt&comment=a",
      "system=Memo&mode=regist&subject=sub/keep.txt&comment=a",
      "system=Memo&mode=regist&subject=C%3Ax.txt&comment=a",
      "system=Memo&mode=regist&subject=x%00.txt&comment=a",
      "system=Memo&mode=regist&subject=%82/x.txt&comment=a",  // "/" after a lead byte is still a folder
      "system=Memo&mode=regist&subject=&comment=a",
      "system=Memo&mode=regist&subject=no-text.txt",
      "system=Memo&mode=regist&subject=" + std::string(256, 'n') + "&comment=a",
      "system=Memo&mode=" + std::string(16, 'r'),
      "system=Memo",
  };
  for (const std::string& params : refused) EXPECT_EQ(Run(params), 0) << params.substr(0, 60);
  EXPECT_EQ(portal.Read("sub/keep.txt"), "k");
  EXPECT_FALSE(portal.Has("x.txt"));
  EXPECT_FALSE(portal.Has("no-text.txt"));
  EXPECT_EQ(Run("system=Memo&mode=regist&subject=" + std::string(255, 'n') + "&comment=a"), 1);
  EXPECT_EQ(Run("system=Memo&mode=search"), 1);  // no such command: nothing done
}

TEST(MemoName, DecodesPercentEscapesOnly) {
  EXPECT_EQ(DecodeMemoName("a+b%2Bc%20d.txt"), "a+b+c d.txt");
  EXPECT_EQ(DecodeMemoName("+%41+"), "+A+");
  EXPECT_TRUE(IsPlainMemoName("表.txt"));  // "表" ends in the byte of "\"
  EXPECT_FALSE(IsPlainMemoName("a\\b.txt"));
}

TEST(MemoName, OnlyMemoFileNamesAreDeletable) {
  const struct {
    const char* name;
    bool deletable;
  } cases[] = {
      {"notes.txt", true},      {"a.txt.bak", true},   {"表.txt", true},     {"my+memo.txt", true},
      {"index.html", false},    {"Quintabelle.ini", false}, {"tmp", false}, {"", false},
      {".hidden.txt", false},   {"../x.txt", false},   {"sub/x.txt", false}, {"C:x.txt", false},
      {"a\\b.txt", false},      {"QuintabelleData/ToDo.log", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDeletableMemoName(c.name), c.deletable) << c.name;
}

TEST_F(MemoTest, MemoPageShowsTheTextForEditing) {
  portal.Write("index.html", "<!--qb-->\n<html><head></head>\n<body>\n<memo_show>\n");
  portal.Write("my+memo.txt", "a <b>\r\nline two");
  EXPECT_EQ(Run("/index.html?system=Memo&mode=show&name=my+memo.txt"), 1);
  EXPECT_EQ(request.filePath, "tmp");
  EXPECT_EQ(portal.Read("tmp"),
            "<html><head></head>\r\n<body>\r\n"
            "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
            "<input type=hidden name=system value=\"Memo\">\r\n"
            "<input type=hidden name=mode value=\"rewrite\">\r\n"
            "<input type=text   name=subject size=100 value=\"my+memo.txt\" class=\"input_form\">\r\n"
            "<input type=submit value=\"編集\" class=\"input_form\">\r\n"
            "<textarea cols=130 rows=30 name=comment wrap=\"soft\" class=\"input_form\">"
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
  EXPECT_NE(portal.Read("tmp").find("value=\"q&quot;&lt;.txt\" class"), std::string::npos);
}

TEST_F(MemoTest, MemoPageFailsForMissingMemoOrPage) {
  portal.Write("index.html", "<!--qb-->\n<body>\n");
  portal.Write("long.html", "<!--qb-->\n" + std::string(3000, 'x') + "\n<body>\n");
  portal.Write("a.txt", "a");
  platform::MakeDirectory("dir.txt");
  for (const char* params : {"mode=show", "mode=show&name=", "mode=show&name=none.txt", "mode=show&name=dir.txt",
                             "mode=show&name=..%2Fa.txt"}) {
    EXPECT_EQ(Run(params), 0) << params;
    EXPECT_EQ(request.filePath, "index.html");
  }
  request.SetFilePath("none.html");
  EXPECT_EQ(memo.HandleRequest("mode=show&name=a.txt", request), 0);
  EXPECT_EQ(request.filePath, "none.html");
  // Long lines of the page come in pieces of 1023 bytes.
  request.SetFilePath("long.html");
  EXPECT_EQ(memo.HandleRequest("mode=show&name=a.txt", request), 1);
  EXPECT_EQ(portal.Read("tmp").substr(0, 1025), std::string(1023, 'x') + "\r\n");
}

}  // namespace
