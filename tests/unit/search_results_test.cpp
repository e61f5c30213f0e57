// Which hits a search lists and how a hit's line is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/search/context_line.h"
#include "server/search/search_run.h"

namespace {

using search::SearchQuery;
using search::SearchText;
using search::TextKind;

// One stored text as the test's source holds it. Its fields are copied one by one into a fresh
// SearchText for each visit.
struct Stored {
  TextKind kind;
  int64_t when;
  std::string key;
  std::string text;
  std::string id;
};

// The lambda captures the vector by reference, so edits made between RunSearch calls are seen by
// the next search. The vector must therefore outlive every use of the source. Each call visits all
// records in vector order.
search::TextSource SourceOf(const std::vector<Stored>& stored) {
  return [&stored](const search::TextVisitor& visit) {
    for (const Stored& s : stored) {
      SearchText text;
      text.kind = s.kind;
      text.when = s.when;
      text.key = s.key;
      text.text = s.text;
      text.id = s.id;
      visit(text);
    }
  };
}

// Hits come newest first by when: the 2024 memo, then the 2023 to-do, whose full-width "ｐａｒｋ"
// matches through folding, then 2021 and 2020. The 2022 to-do has no "park", so the total is 4.
TEST(SearchRun, ListsTheNewestHitsFirstAndCountsTheRest) {
  std::vector<Stored> stored = {
      {TextKind::kDiary, search::WhenOf(2020, 1, 2), "", "walk in the park", "D20200102"},
      {TextKind::kMemo, search::WhenOf(2024, 5, 1, 12, 0, 0), "park.txt", "Park notes", "Mpark.txt"},
      {TextKind::kToDo, search::WhenOf(2022, 3, 3, 9, 0, 0), "11111111", "no match here", ""},
      {TextKind::kToDo, search::WhenOf(2023, 3, 3, 9, 0, 0), "22222222", "ｐａｒｋ the car", ""},
      {TextKind::kDiary, search::WhenOf(2021, 6, 7), "", "another park", "D20210607"},
  };
  search::TextIndex index;
  search::SearchResult all = search::RunSearch(SearchQuery("park"), SourceOf(stored), index);
  EXPECT_EQ(all.total, 4u);
  ASSERT_EQ(all.hits.size(), 4u);
  EXPECT_EQ(all.hits[0].key, "park.txt");
  EXPECT_EQ(all.hits[1].key, "22222222");
  EXPECT_EQ(all.hits[2].text, "another park");
  EXPECT_EQ(all.hits[3].text, "walk in the park");

  // The fourth argument caps the listed hits at 2, but total still counts all 4 matches.
  search::SearchResult cut = search::RunSearch(SearchQuery("park"), SourceOf(stored), index, 2);
  EXPECT_EQ(cut.total, 4u);
  ASSERT_EQ(cut.hits.size(), 2u);
  EXPECT_EQ(cut.hits[0].key, "park.txt");
  EXPECT_EQ(cut.hits[1].key, "22222222");
}

// Kept folded forms never answer for a text that changed or went.
TEST(SearchRun, TheIndexFollowsEverySave) {
  std::vector<Stored> stored = {
      {TextKind::kMemo, 1, "a.txt", "ｶﾒﾗ", "Ma.txt"},
      {TextKind::kMemo, 2, "b.txt", "camera", "Mb.txt"},
  };
  search::TextIndex index;
  EXPECT_EQ(search::RunSearch(SearchQuery("カメラ"), SourceOf(stored), index).total, 1u);
  // Both memos are kept in the index after the search, even though only one of them matched.
  EXPECT_EQ(index.Size(), 2u);
  // The edited text keeps the same id and when. The old folded "ｶﾒﾗ" must not answer the next
  // search, and the new text must match a half-width query.
  stored[0].text = "レンズ";
  EXPECT_EQ(search::RunSearch(SearchQuery("カメラ"), SourceOf(stored), index).total, 0u);
  search::SearchResult lens = search::RunSearch(SearchQuery("ﾚﾝｽﾞ"), SourceOf(stored), index);
  ASSERT_EQ(lens.total, 1u);
  EXPECT_EQ(lens.hits[0].text, "レンズ");
  // Once b.txt is gone from the source, the search after it drops b's entry, leaving one.
  stored.pop_back();
  EXPECT_EQ(search::RunSearch(SearchQuery("camera"), SourceOf(stored), index).total, 0u);
  EXPECT_EQ(index.Size(), 1u);
}

TEST(ContextLine, ShowsTheLineOfTheFirstMatchMarkedAndEscaped) {
  SearchQuery query("ｶﾒﾗ <b>");
  // Only the line holding the first match is shown, without its CR LF. "&" and "<" are escaped,
  // every match on that line is marked, and the numeric reference passes through unchanged.
  std::string text = "first line\r\nnew カメラ & <b>bold</b> &#128512; カメラ\r\nlast カメラ";
  EXPECT_EQ(search::ContextHtml(text, query),
            "new <mark>カメラ</mark> &amp; <mark>&lt;b&gt;</mark>bold&lt;/b&gt; &#128512; <mark>カメラ</mark>");
}

TEST(ContextLine, CutsLongLinesOnCharacterBoundaries) {
  std::string before(100, 'x');
  std::string text = before + "日本語の長い行" + "&#128512;" + std::string(300, 'y') + "end";
  std::string html = search::ContextHtml(text, SearchQuery("長い"));
  EXPECT_EQ(html.substr(0, 2), "…");
  // "日本語の" is four double-byte characters, so 42 x's plus 8 bytes make up the 50 bytes kept before
  // the match.
  EXPECT_NE(html.find(std::string(50 - 8, 'x') + "日本語の<mark>長い</mark>行&#128512;yyy"), std::string::npos) << html;
  EXPECT_EQ(html.substr(html.size() - 2), "…");
  // The window ends long before the 300 y's run out, so "end" never appears and the line closes
  // with "…".
  EXPECT_EQ(html.find("end"), std::string::npos);
  // A cut never splits a character: "あ" straddles the place 50 bytes
  // before the match and is left out whole.
  std::string straddle = std::string(10, 'z') + "あ" + std::string(49, 'a') + "ゴール" + std::string(200, 'b');
  std::string shown = search::ContextHtml(straddle, SearchQuery("ゴール"));
  // The prefix checked is 2 bytes of "…", then 49 a's, then the 6 bytes of "<mark>". "あ" would
  // begin 51 bytes before the match, so it is dropped.
  EXPECT_EQ(shown.substr(0, 2 + 49 + 6), "…" + std::string(49, 'a') + "<mark>") << shown;
}

}  // namespace
