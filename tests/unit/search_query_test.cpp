// The search's matching: folding of the spellings that count as the same,
// character boundaries of Shift-JIS, references and several words.
#include <gtest/gtest.h>

#include <string>

#include "server/search/search_query.h"

namespace {

using search::SearchQuery;
using search::Span;

bool Matches(const std::string& query, const std::string& text) {
  std::string scratch;
  return SearchQuery(query).Matches(text, scratch);
}

struct Case {
  const char* query;
  const char* text;
  bool matches;
};

TEST(SearchQuery, FoldsWidthCaseAndVoicedMarks) {
  const Case kCases[] = {
      {"abc", "xxABCxx", true},
      {"ABC", "xxabcxx", true},
      {"ＡＢＣ", "abc", true},
      {"abc", "ＡＢＣ", true},
      {"ａｂｃ", "AbC", true},
      {"Ａ", "ａ", true},
      {"１２３", "tel 0123", true},
      {"123", "電話１２３", true},
      {"ｶ", "カメラ", true},
      {"カメラ", "ｶﾒﾗを買う", true},
      {"ｶﾒﾗ", "新しいカメラ", true},
      {"ガイド", "ｶﾞｲﾄﾞ", true},
      {"ｶﾞｲﾄﾞ", "ガイド", true},
      {"パン", "ﾊﾟﾝ屋", true},
      {"ヴ", "ｳﾞｧｲｵﾘﾝ", true},
      {"ヴァイオリン", "ｳﾞｧｲｵﾘﾝ", true},
      {"ラーメン", "ﾗｰﾒﾝ", true},
      {"「メモ」", "｢ﾒﾓ｣", true},
      // A voiced letter is another letter, in either width.
      {"カ", "ｶﾞ", false},
      {"ｶ", "ガ", false},
      {"ハ", "ﾊﾟ", false},
      // Hiragana and katakana stay apart, as do other letters.
      {"か", "カ", false},
      {"abd", "ABC", false},
      {"東京", "東京タワー", true},
      {"大阪", "東京タワー", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(Matches(c.query, c.text), c.matches) << c.query << " in " << c.text;
}

TEST(SearchQuery, NeverMatchesInsideADoubleByteCharacter) {
  const Case kCases[] = {
      {"\\", "ソフト", false},   // "ソ" ends in "\"
      {"\\", "ソ\\", true},
      {"@", "ァ", false},        // "ァ" ends in "@"
      {"a", "ヂ", false},        // "ヂ" ends in "a"
      {"@ァ", "ァァ", false},    // bytes that straddle two characters
      {"@ァ", "ァ@ァ", true},
      {"ヂ", "ヂ", true},
      // A lead byte without a valid trail byte is a character by itself:
      // the byte after it starts the next one.
      {"1abc", "\x82" "1abc", true},
      {"x", "\x82\x7F" "x", true},
      {"abc", "abc\x82", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(Matches(c.query, c.text), c.matches) << c.query << " in " << c.text;
}

TEST(SearchQuery, ReferencesMatchTheCharacterTheyName) {
  const Case kCases[] = {
      {"&#128512;", "smile &#128512; here", true},
      {"&#128512;", "smile &#x1F600; here", true},
      {"&#x1f600;", "&#0128512;", true},
      {"&#128512;", "&#128513;", false},
      // Nothing inside a reference is matched by itself.
      {"128512", "&#128512;", false},
      {"#128", "&#128512;", false},
      {"x1F600", "&#x1F600;", false},
      // A reference that is not passed through is text like any other.
      {"&#60;", "a &#60; b", true},
      {"60", "a &#60; b", true},
      {"&#128512;ok", "&#128512;OK", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(Matches(c.query, c.text), c.matches) << c.query << " in " << c.text;
}

TEST(SearchQuery, EveryWordMustOccurInTheSameText) {
  const Case kCases[] = {
      {"東京 タワー", "タワーに登った東京の日", true},
      {"東京　タワー", "タワーに登った東京の日", true},  // full-width blank
      {"東京　大阪", "東京だけ", false},
      {"  a   b  ", "b then a", true},
      {"a\tb", "ab", true},
      {"a b c", "a b", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(Matches(c.query, c.text), c.matches) << c.query << " in " << c.text;
  EXPECT_EQ(SearchQuery("東京　タワー  x").WordCount(), 3u);
  EXPECT_TRUE(SearchQuery(" 　 ").Empty());
  EXPECT_FALSE(Matches("", "anything"));
}

TEST(SearchQuery, MatchesAreFoundInTheStoredText) {
  SearchQuery query("ガ abc");
  // "ｶﾞ" is two bytes of the text, "ＡＢＣ" six.
  std::string text = "xx ｶﾞ yy ＡＢＣ ｶﾞ";
  Span first = query.FirstMatch(text);
  EXPECT_EQ(first.start, 3u);
  EXPECT_EQ(first.length, 2u);
  std::vector<Span> all = query.AllMatches(text);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(text.substr(all[1].start, all[1].length), "ＡＢＣ");
  EXPECT_EQ(text.substr(all[2].start, all[2].length), "ｶﾞ");
  // A reference is found whole.
  Span reference = SearchQuery("&#128512;").FirstMatch("a&#x1F600;b");
  EXPECT_EQ(reference.start, 1u);
  EXPECT_EQ(reference.length, 9u);
}

}  // namespace
