// Refused and failed commands over HTTP: each is answered with a page that
// says what went wrong, that nothing was saved, shows the typed text and
// leads back to its page; and nothing on disk has changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>

#include "portal_server.h"

namespace qbtest {
namespace {

// Every file of the portal folder with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    if (entry.is_regular_file()) content << in.rdbuf();
    files[entry.path().string()] = entry.is_regular_file() ? content.str() : "<folder>";
  }
  return files;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class ErrorPageTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<html><head></head>\n<body>\n<todo_show1><memo_show>\n</body></html>\n");
    portal.Write("QuintabelleData/ToDo.log", "12345678\r\nd\r\n\r\n77CCFF\r\nWRITE1\r\nold\r\n<--EOM-->\r\n");
    portal.Write("memo.txt", "kept");
    portal.Write(".hidden.txt", "hidden");
    // Folders where a save wants to put a file: the save must fail.
    std::filesystem::create_directories(portal.Path() + "/dir.txt");
    std::filesystem::create_directories(portal.Path() + "/QuintabelleData/200406.log");
  }
  std::string Post(const std::string& body, const std::string& contentType = "application/x-www-form-urlencoded") {
    return PostTo("/index.html", body, "Content-Type: " + contentType + "\r\n");
  }
  // The answer must be the error page, and the portal untouched.
  void ExpectErrorPage(const std::string& raw, const std::string& status, const std::string& message,
                       const std::string& text, const std::string& label) {
    Answer answer = Split(raw);
    EXPECT_EQ(answer.status, "HTTP/1.0 " + status) << label;
    EXPECT_EQ(answer.headers["Content-Type"], "text/html") << label;
    EXPECT_EQ(answer.headers["Content-Length"], std::to_string(answer.body.size())) << label;
    EXPECT_NE(answer.body.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"),
              std::string::npos) << label;
    EXPECT_NE(answer.body.find(message), std::string::npos) << label << "\n" << answer.body;
    EXPECT_NE(answer.body.find("<p>何も保存されていません。</p>"), std::string::npos) << label;
    EXPECT_NE(answer.body.find("<a href=\"./index.html\" target=\"_top\">元のページに戻る</a>"), std::string::npos) << label;
    if (text.empty())
      EXPECT_EQ(answer.body.find("<textarea"), std::string::npos) << label;
    else
      EXPECT_NE(answer.body.find("<textarea readonly cols=80 rows=12>\r\n" + text + "</textarea>"), std::string::npos)
          << label << "\n" << answer.body;
  }
};

TEST_F(ErrorPageTest, RefusedAndFailedFormsAreAnsweredWithTheirReason) {
  StartServer();
  const std::string upload = "multipart/form-data; boundary=XyZ";
  const std::string uploadHead = "--XyZ\r\nContent-Disposition: form-data; name=\"system\"\r\n\r\nToDo\r\n"
                                 "--XyZ\r\nContent-Disposition: form-data; name=\"mode\"\r\n\r\nIconAdd\r\n"
                                 "--XyZ\r\nContent-Disposition: form-data; name=\"path\"; filename=\"";
  const struct {
    std::string body;
    std::string contentType;
    const char* status;
    const char* message;
    const char* text;  // shown in the read-only area; "" for none
  } cases[] = {
      // Memos: the subject empty, with a folder part, too long; no text; a failed write.
      {"system=Memo&mode=regist&subject=&comment=%93%FA%96%7B+%3Cb%3E", "", "400 Bad Request",
       "メモの名前が空です", "日本 &lt;b&gt;"},
      {"system=Memo&mode=regist&subject=..%2Fout.txt&comment=a%26b", "", "400 Bad Request", "は使えません", "a&amp;b"},
      {"system=Memo&mode=rewrite&subject=" + std::string(256, 'n') + "&comment=x", "", "400 Bad Request",
       "メモの名前が長すぎます", "x"},
      // 84 full-width characters: 168 bytes in Shift-JIS, 256 with ".txt" on disk.
      {"system=Memo&mode=regist&subject=" + Repeat("%88%9F", 84) + "&comment=x", "", "400 Bad Request",
       "メモの名前が長すぎます（「.txt」を除いて、漢字やかななら 83 文字、半角の英数字なら 251 文字まで）", "x"},
      {"system=Memo&mode=regist&subject=a.txt", "", "400 Bad Request", "メモの本文が送られてきませんでした", ""},
      {"system=Memo&mode=rewrite&name=dir.txt&subject=dir.txt&comment=lost%3F", "", "500 Internal Server Error",
       "メモのファイルに書き込めませんでした", "lost?"},
      // ToDo entries: no colour, an over-long icon name, an entry that is gone.
      {"system=ToDo&mode=regist&table=WRITE1&comment=buy&icon=", "", "400 Bad Request", "文字色が選ばれていない",
       "buy"},
      {"system=ToDo&mode=regist&table=WRITE1&comment=buy&color=%23000000&icon=" + std::string(256, 'i'), "",
       "400 Bad Request", "アイコンの名前が長すぎる", "buy"},
      {"system=ToDo&mode=rewrite&hash=99999999&comment=edited&color=%23000000&icon=", "", "400 Bad Request",
       "書き直す ToDo が見つかりません", "edited"},
      // Diary: no text, a date out of range, a month file that cannot be written.
      {"system=Cale&mode=regist&year=2004&month=5&day=16", "", "400 Bad Request", "日記の本文が送られてきませんでした",
       ""},
      {"system=Week&mode=regist&year=1969&month=5&day=16&comment=day", "", "400 Bad Request", "日付が正しくありません",
       "day"},
      {"system=Cale&mode=regist&year=2004&month=6&day=1&comment=%93%FA%8BL%0D%0Aa+%26+b", "",
       "500 Internal Server Error", "日記のファイル", "日記\r\na &amp; b"},
      // Icons: not an image, too large, an upload cut short.
      {uploadHead + "a.png\"\r\n\r\nhello\r\n--XyZ--\r\n", upload, "400 Bad Request", "画像ではありません", ""},
      {uploadHead + "a.png\"\r\n\r\nGIF89a" + std::string(1024 * 1024, 'x') + "\r\n--XyZ--\r\n", upload,
       "400 Bad Request", "画像が大きすぎます", ""},
      {uploadHead + "a.png\"\r\n\r\nGIF89a", upload, "400 Bad Request", "最後まで読み取れませんでした", ""},
      // 86 half-width kana: 90 bytes in Shift-JIS, 262 on disk.
      {uploadHead + std::string(86, '\xB1') + ".gif\"\r\n\r\nGIF89a\r\n--XyZ--\r\n", upload, "400 Bad Request",
       "画像ファイルの名前が長すぎます（拡張子を除いて、漢字やかななら 61 文字、半角の英数字なら 122 文字まで）", ""},
      // Memo deletion: only memo files, and only ones that are there.
      {"system=Memo&mode=del&name=", "", "400 Bad Request", "削除するメモの名前が送られてきませんでした", ""},
      {"system=Memo&mode=del&name=index.html", "", "400 Bad Request", "メモではないため削除できません", ""},
      {"system=Memo&mode=del&name=..%2Fmemo.txt", "", "400 Bad Request", "メモではないため削除できません", ""},
      {"system=Memo&mode=del&name=QuintabelleData%2FToDo.log", "", "400 Bad Request", "メモではないため", ""},
      {"system=Memo&mode=del&name=.hidden.txt", "", "400 Bad Request", "メモではないため削除できません", ""},
      {"system=Memo&mode=del&name=dir.txt", "", "400 Bad Request", "削除するメモが見つかりません", ""},
      {"system=Memo&mode=del&name=gone.txt", "", "400 Bad Request", "削除するメモが見つかりません", ""},
      // A command turned down without a reason of its own.
      {"system=Cale&mode=change", "", "400 Bad Request", "この操作は行えませんでした", ""},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> before = Snapshot(portal.Path());
    std::string raw = c.contentType.empty() ? Post(c.body) : Post(c.body, c.contentType);
    ExpectErrorPage(raw, c.status, c.message, c.text, c.body.substr(0, 60));
    EXPECT_EQ(Snapshot(portal.Path()), before) << c.body.substr(0, 60);
  }
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(server.Stderr(), "");  // no message box claimed a save
}

TEST_F(ErrorPageTest, AToDoStoreThatCannotBeReadOrWrittenRefusesChanges) {
  StartServer();
  // The store turns into a folder while the server runs: the write fails,
  // the list goes back to what the store held, the typed text is shown.
  std::filesystem::remove(portal.Path() + "/QuintabelleData/ToDo.log");
  std::filesystem::create_directories(portal.Path() + "/QuintabelleData/ToDo.log");
  ExpectErrorPage(Post("system=ToDo&mode=regist&table=WRITE1&comment=new+one&color=%23000000&icon="),
                  "500 Internal Server Error", "ToDo リストのファイル（QuintabelleData/ToDo.log）に書き込めませんでした",
                  "new one", "write");
  EXPECT_EQ(Split(GetPage("/index.html")).body.find("new one"), std::string::npos);

  // Started with that unreadable store: it is never replaced.
  ASSERT_EQ(server.Stop(), 0);
  ServerProcess again;
  port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  ASSERT_TRUE(again.Start(portal.Path(), port)) << again.Stderr();
  ExpectErrorPage(Post("system=ToDo&mode=regist&table=WRITE1&comment=x&color=%23000000&icon="),
                  "500 Internal Server Error", "を読み込めなかったため", "x", "unreadable");
  EXPECT_TRUE(std::filesystem::is_directory(portal.Path() + "/QuintabelleData/ToDo.log"));
  EXPECT_EQ(Split(GetPage("/index.html")).body.find("<font"), std::string::npos);
}

}  // namespace
}  // namespace qbtest
