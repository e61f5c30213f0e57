// Search over HTTP: the block after the MEMO_SEARCH tag, the results page
// its form leads to, and that every save is found at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "portal_server.h"

namespace qbtest {
namespace {

class SearchHttpTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html",
                 "<!--qb-->\n<html><head><title>Portal</title></head>\n<body>\n<memo_search>\n</body></html>\n");
  }
  // The results page: the post is answered with the redirect to /tmp,
  // whose GET gives the page.
  std::string Search(const std::string& encodedQuery) {
    std::string answer = PostTo("/index.html", "system=Search&query=" + encodedQuery);
    EXPECT_EQ(Split(answer).status, "HTTP/1.1 302 Found") << answer;
    Answer page = Split(GetPage("/tmp"));
    EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
    return page.body;
  }
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
  }
};

TEST_F(SearchHttpTest, TheTagWritesTheSearchForm) {
  StartServer();
  std::string body = Split(GetPage("/index.html")).body;
  EXPECT_NE(body.find("<memo_search>\r\n<form method=\"GET\" action=\"./index.html\">\r\n"
                      "<input type=hidden name=system value=\"Search\">\r\n"
                      "<input type=text name=query size=30 value=\"\" class=\"input_form\">\r\n"
                      "<input type=submit value=\"検索\" class=\"input_form\">\r\n</form>\r\n"),
            std::string::npos)
      << body;
}

// Hits of each kind, grouped and newest first, each linked to the page
// that shows it, with the matching line and the match marked.
TEST_F(SearchHttpTest, HitsAreGroupedByKindNewestFirst) {
  portal.Write("QuintabelleData/202301.log",
               "\r\n###05###\r\n朝の散歩\r\n公園でｶﾒﾗを使った\r\n<--EOM-->\r\n###20###\r\n雨\r\n<--EOM-->");
  portal.Write("QuintabelleData/202402.log", "\r\n###29###\r\n新しいカメラを買った\r\n<--EOM-->");
  portal.Write("QuintabelleData/ToDo.log",
               "11111111\r\n22/03/01(Tue) 10:00:00\r\n\r\nFFFFFF\r\nWRITE1\r\nCAMERA の電池\r\nカメラ用\r\n<--EOM-->\r\n"
               "22222222\r\n25/03/01(Sat) 10:00:00\r\n\r\nFFFFFF\r\nWRITE1\r\n牛乳\r\n<--EOM-->\r\n");
  portal.Write("old.txt", "line one\r\nｶﾒﾗ manual\r\nlast line");
  portal.Write("new.txt", "カメラ");
  portal.Write("other.txt", "nothing");
  portal.Write("page.html", "カメラ");  // not a memo
  // Times of last change, so the memos have an order.
  ASSERT_TRUE(SetModifiedTime(portal.In("old.txt"), 1000000000));
  ASSERT_TRUE(SetModifiedTime(portal.In("new.txt"), 1700000000));
  StartServer();

  std::string page = Search("%83J%83%81%83%89");  // カメラ
  EXPECT_EQ(page.find("<html><head><title>Portal</title></head>\r\n<body>\r\n"), 0u) << page;
  EXPECT_NE(page.find("「カメラ」の検索結果：5件"), std::string::npos) << page;
  size_t diary = page.find("<h3>日記（2件）</h3>");
  size_t todo = page.find("<h3>ToDo（1件）</h3>");
  size_t memos = page.find("<h3>メモ（2件）</h3>");
  ASSERT_NE(diary, std::string::npos);
  ASSERT_NE(todo, std::string::npos);
  ASSERT_NE(memos, std::string::npos);
  EXPECT_LT(diary, todo);
  EXPECT_LT(todo, memos);

  size_t newDay = page.find(
      "<li><a href=\"./index.html?system=Cale&mode=edit&view=2&year=2024&month=2&day=29\">2024年2月29日</a><br>\r\n"
      "新しい<mark>カメラ</mark>を買った</li>");
  size_t oldDay = page.find(
      "<li><a href=\"./index.html?system=Cale&mode=edit&view=2&year=2023&month=1&day=5\">2023年1月5日</a><br>\r\n"
      "公園で<mark>ｶﾒﾗ</mark>を使った</li>");
  EXPECT_NE(newDay, std::string::npos) << page;
  EXPECT_LT(newDay, oldDay);
  EXPECT_NE(page.find("<li><a href=\"./index.html?system=ToDo&mode=edit&hash=11111111\">22/03/01(Tue) 10:00:00</a>"
                      "<br>\r\n<mark>カメラ</mark>用</li>"),
            std::string::npos);
  size_t newMemo = page.find(
      "<li><a href=\"./index.html?system=Memo&mode=show&name=new.txt\" target=\"_blank\">new.txt</a><br>\r\n"
      "<mark>カメラ</mark></li>");
  size_t oldMemo = page.find("<li><a href=\"./index.html?system=Memo&mode=show&name=old.txt\" target=\"_blank\">"
                             "old.txt</a><br>\r\n<mark>ｶﾒﾗ</mark> manual</li>");
  EXPECT_NE(newMemo, std::string::npos);
  EXPECT_LT(newMemo, oldMemo);
  EXPECT_EQ(page.find("page.html"), std::string::npos);
  EXPECT_NE(page.find("<p><a href=\"./index.html\">ページに戻る</a></p>"), std::string::npos);
  // The form comes again with the query in its field.
  EXPECT_NE(page.find("name=query size=30 value=\"カメラ\""), std::string::npos);

  // Every word must be in the same text; letters match in either width
  // and case.
  std::string both = Search("camera+%93d%92r");  // "camera 電池"
  EXPECT_NE(both.find("の検索結果：1件"), std::string::npos) << both;
  EXPECT_NE(both.find("<mark>CAMERA</mark> の<mark>電池</mark>"), std::string::npos) << both;
  // The links lead to the pages that show the hits.
  EXPECT_NE(Split(GetPage("/index.html?system=Cale&mode=edit&view=2&year=2024&month=2&day=29")).body.find("新しいカメラを買った"),
            std::string::npos);
  EXPECT_NE(Split(GetPage("/index.html?system=ToDo&mode=edit&hash=11111111")).body.find("CAMERA の電池"),
            std::string::npos);
}

// The form sends a GET: the results come at the search's own address as
// often as it is asked for (a reload, the back button); a memo's name is
// searched as well as its text.
TEST_F(SearchHttpTest, ResultsHaveTheirOwnAddressAndMemoNamesAreSearched) {
  portal.Write(Utf8(u8"スーパーの買い物.txt"), "egg");
  StartServer();
  const std::string address = "/index.html?system=Search&query=%83X%81%5B%83p%81%5B";  // スーパー
  for (int i = 0; i < 2; ++i) {
    Answer page = Split(GetPage(address));
    EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
    EXPECT_NE(page.body.find("<h3>メモ（1件）</h3>"), std::string::npos) << page.body;
  }
}

TEST_F(SearchHttpTest, NoHitAndAnEmptyQueryAreSaid) {
  portal.Write("memo.txt", "text");
  StartServer();
  std::string none = Search("%91%B6%8D%DD");  // 存在
  EXPECT_NE(none.find("<p>「存在」を含む日記・ToDo・メモは見つかりませんでした。</p>"), std::string::npos) << none;
  EXPECT_EQ(none.find("<h3>"), std::string::npos);
  std::string empty = Search("+%81%40+");  // blanks only, one of them full-width
  EXPECT_NE(empty.find("<p>検索する言葉を入力してください。</p>"), std::string::npos) << empty;
  // A search that names no query is refused with the reason.
  Answer refused = Split(PostTo("/index.html", "system=Search"));
  EXPECT_EQ(refused.status, "HTTP/1.0 400 Bad Request");
  EXPECT_NE(refused.body.find("検索する言葉が送られてきませんでした。"), std::string::npos);
  // So is one that is too long, and a page without a head for the results
  // says why.
  Answer tooLong = Split(PostTo("/index.html", "system=Search&query=" + std::string(256, 'a')));
  EXPECT_EQ(tooLong.status, "HTTP/1.0 400 Bad Request");
  EXPECT_NE(tooLong.body.find("検索する言葉が長すぎます"), std::string::npos);
  portal.Write("bare.html", "<!--qb-->\n<memo_search>\n");
  Answer noHead = Split(PostTo("/bare.html", "system=Search&query=x"));
  EXPECT_EQ(noHead.status, "HTTP/1.0 500 Internal Server Error");
  EXPECT_NE(noHead.body.find("&lt;body&gt; タグまで"), std::string::npos) << noHead.body;
}

// Escapes in small letters decode as in capitals, and a lead byte that
// ends the query alone keeps the heading's closing bracket whole.
TEST_F(SearchHttpTest, QueriesShowAndSearchWhatWasTyped) {
  portal.Write("memo.txt", "a <script> tag and a needle");
  StartServer();
  std::string script = Search("%3cscript%3e");
  EXPECT_NE(script.find("<p>「&lt;script&gt;」の検索結果：1件"), std::string::npos) << script;
  std::string stray = Search("needle%82");
  EXPECT_NE(stray.find("<p>「needle&#65533;」を含む日記・ToDo・メモは見つかりませんでした。</p>"), std::string::npos)
      << stray;
  EXPECT_NE(stray.find("name=query size=30 value=\"needle&#65533;\""), std::string::npos) << stray;
}

TEST_F(SearchHttpTest, AtMost200HitsAreListed) {
  std::string month = "\r\n";
  for (int day = 1; day <= 28; ++day) {
    char section[64];
    std::snprintf(section, sizeof section, "###%02d###\r\nword %d\r\n<--EOM-->", day, day);
    month += section;
    if (day < 28) month += "\r\n";
  }
  for (int m = 1; m <= 8; ++m) portal.Write("QuintabelleData/2020" + std::string(m < 10 ? "0" : "") + std::to_string(m) + ".log", month);
  StartServer();
  std::string page = Search("WORD");
  EXPECT_NE(page.find("の検索結果：224件"), std::string::npos) << page.substr(0, 400);
  EXPECT_EQ(Count(page, "<li>"), 200u);
  EXPECT_NE(page.find("<p>このほかに24件あります。表示は新しいものから200件までです。"), std::string::npos);
  // The newest are the ones listed: August's first, January's first 24
  // days left out.
  EXPECT_LT(page.find("year=2020&month=8&day=28\">"), page.find("year=2020&month=8&day=27\">"));
  EXPECT_EQ(page.find("year=2020&month=1&day=24\">"), std::string::npos);
  EXPECT_NE(page.find("year=2020&month=1&day=25\">"), std::string::npos);
}

TEST_F(SearchHttpTest, WhatIsShownIsEscaped) {
  portal.Write("<b>&x.txt", "a <script>alert(1)</script> \"q\" &amp; &#128512; here");
  StartServer();
  std::string page = Search("%3Cscript%3E");  // <script>
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_NE(page.find("「&lt;script&gt;」の検索結果：1件"), std::string::npos) << page;
  EXPECT_NE(page.find("value=\"&lt;script&gt;\""), std::string::npos);
  EXPECT_NE(page.find("name=%3Cb%3E%26x.txt\" target=\"_blank\">&lt;b&gt;&amp;x.txt</a>"), std::string::npos);
  // The reference stays, so the browser shows the character.
  EXPECT_NE(page.find("a <mark>&lt;script&gt;</mark>alert(1)&lt;/script&gt; &quot;q&quot; &amp;amp; &#128512; here"),
            std::string::npos);
  // A query that would end the field's value stays inside it.
  std::string quoted = Search("%22%3E%3Cx");  // "><x
  EXPECT_NE(quoted.find("value=\"&quot;&gt;&lt;x\""), std::string::npos) << quoted;
  // The character the reference names is found by the reference the
  // browser sends for it.
  std::string smile = Search("%26%23128512%3B");
  EXPECT_NE(smile.find("の検索結果：1件"), std::string::npos) << smile;
}

// The search reads what is stored now: a save, a change and a removal are
// found at once.
TEST_F(SearchHttpTest, EverySaveIsFoundAtOnce) {
  StartServer();
  EXPECT_NE(Search("apple").find("見つかりませんでした"), std::string::npos);
  EXPECT_EQ(Split(PostTo("/index.html", "system=Memo&mode=regist&subject=fruit.txt&comment=apple+pie")).status,
            "HTTP/1.1 302 Found");
  EXPECT_NE(Search("apple").find("の検索結果：1件"), std::string::npos);
  EXPECT_EQ(Split(PostTo("/index.html", "system=Memo&mode=rewrite&name=fruit.txt&subject=fruit.txt&comment=pear"))
                .status,
            "HTTP/1.1 302 Found");
  EXPECT_NE(Search("apple").find("見つかりませんでした"), std::string::npos);
  EXPECT_NE(Search("pear").find("の検索結果：1件"), std::string::npos);
  // The same memo changed by another program, to a text of the same length.
  portal.Write("fruit.txt", "plum");
  EXPECT_NE(Search("pear").find("見つかりませんでした"), std::string::npos);
  EXPECT_NE(Search("plum").find("の検索結果：1件"), std::string::npos);

  EXPECT_EQ(Split(PostTo("/index.html", "system=Cale&mode=regist&year=2024&month=5&day=3&comment=plum+tree")).status,
            "HTTP/1.1 302 Found");
  EXPECT_NE(Search("plum").find("の検索結果：2件"), std::string::npos);
  EXPECT_EQ(Split(PostTo("/index.html", "system=ToDo&mode=regist&table=WRITE1&comment=buy+plums&color=FFFFFF&icon=")).status,
            "HTTP/1.1 302 Found");
  EXPECT_NE(Search("plum").find("の検索結果：3件"), std::string::npos);
  EXPECT_EQ(Split(PostTo("/index.html", "system=Memo&mode=del&name=fruit.txt")).status, "HTTP/1.1 302 Found");
  EXPECT_NE(Search("plum").find("の検索結果：2件"), std::string::npos);
}

// What other programs change shows in the very next search, however soon
// after the last one it comes: a memo rewritten in place to the same size
// in the same moment, a new memo, a renamed one, a removed one, and a
// diary month file rewritten. The line a hit shows is the file's text of
// now.
TEST_F(SearchHttpTest, OutsideChangesShowInTheNextSearch) {
  portal.Write("notes.txt", "apple");
  portal.Write("QuintabelleData/202405.log", "\r\n###03###\r\nplum tree\r\n<--EOM-->");
  StartServer();
  EXPECT_NE(Search("apple").find("の検索結果：1件"), std::string::npos);
  EXPECT_NE(Search("plum").find("year=2024&month=5&day=3"), std::string::npos);

  portal.Write("notes.txt", "grape");
  EXPECT_NE(Search("apple").find("見つかりませんでした"), std::string::npos);
  std::string grape = Search("grape");
  EXPECT_NE(grape.find("の検索結果：1件"), std::string::npos) << grape;
  EXPECT_NE(grape.find("<mark>grape</mark>"), std::string::npos) << grape;

  portal.Write("more.txt", "grape juice");
  EXPECT_NE(Search("grape").find("の検索結果：2件"), std::string::npos);
  std::filesystem::rename(portal.Path() + "/more.txt", portal.Path() + "/renamed.txt");
  std::string renamed = Search("juice");
  EXPECT_NE(renamed.find("name=renamed.txt"), std::string::npos) << renamed;
  EXPECT_EQ(renamed.find("more.txt"), std::string::npos) << renamed;
  std::filesystem::remove(portal.Path() + "/notes.txt");
  EXPECT_NE(Search("grape").find("の検索結果：1件"), std::string::npos);

  portal.Write("QuintabelleData/202405.log", "\r\n###03###\r\npear tree\r\n<--EOM-->");
  EXPECT_NE(Search("plum").find("見つかりませんでした"), std::string::npos);
  std::string pear = Search("pear");
  EXPECT_NE(pear.find("<mark>pear</mark> tree"), std::string::npos) << pear;
}

}  // namespace
}  // namespace qbtest
