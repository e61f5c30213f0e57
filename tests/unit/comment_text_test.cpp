// Posted multi-line texts as the stores keep them: forced line breaks
// that never cut a character, and typed lines that cannot forge a mark.
#include "server/core/comment_text.h"

#include <gtest/gtest.h>

#include "support/portal_folder.h"
#include "server/calendar/month_diary.h"
#include "server/todo/todo_store.h"

namespace {

const std::string kA = "\x82\xA0";  // あ

// Every byte as "%XX", as a browser may send it.
std::string Encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    out += {'%', kHex[b >> 4], kHex[b & 0xF]};
  }
  return out;
}

std::string Times(size_t n, const std::string& s) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(BreakLongLines, BreaksAtTheLimitWithoutCuttingACharacter) {
  const std::string a1001(1001, 'a');
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {std::string(1000, 'a'), std::string(1000, 'a')},
      {a1001, a1001},
      {a1001 + "b", a1001 + "\r\nb"},
      {std::string(2500, 'a'), a1001 + "\r\n" + a1001 + "\r\n" + std::string(498, 'a')},
      // The line end is no part of the line: a full line before it gets
      // no break of its own, so saving the text again adds no empty line.
      {a1001 + "\r\nb", a1001 + "\r\nb"},
      {a1001 + "\nb", a1001 + "\nb"},
      {std::string(5, 'a') + "\n" + std::string(1002, 'b'),
       std::string(5, 'a') + "\n" + std::string(1001, 'b') + "\r\n" + "b"},
      {a1001 + "\r" + "b", a1001 + "\r\n\rb"},  // a lone CR is a byte of the line
      // A double-byte character whose second byte would be the 1002nd
      // goes to the next line; one that ends on the 1001st stays.
      {std::string(1000, 'a') + kA, std::string(1000, 'a') + "\r\n" + kA},
      {std::string(999, 'a') + kA + "b", std::string(999, 'a') + kA + "\r\n" + "b"},
      {a1001 + kA, a1001 + "\r\n" + kA},
      // 700 x あ: 500 characters (1000 bytes), then the other 200; the
      // result saved again stays as it is.
      {Times(700, kA), Times(500, kA) + "\r\n" + Times(200, kA)},
      {Times(500, kA) + "\r\n" + Times(200, kA), Times(500, kA) + "\r\n" + Times(200, kA)},
      {"a" + Times(700, kA), "a" + Times(500, kA) + "\r\n" + Times(200, kA)},
      // Half-width katakana are single bytes; a lead byte without a trail
      // byte stands alone.
      {std::string(1000, '\xB1') + "\xB1\xB1", std::string(1001, '\xB1') + "\r\n" + "\xB1"},
      {std::string(1000, 'a') + "\x82\n", std::string(1000, 'a') + "\x82\n"},
      // A character reference is one character: it goes to the next line
      // whole; a text that only looks like one is bytes.
      {std::string(995, 'r') + "&#128512;tail", std::string(995, 'r') + "\r\n&#128512;tail"},
      {std::string(992, 'r') + "&#128512;x", std::string(992, 'r') + "&#128512;\r\nx"},
      {std::string(995, 'r') + "&#12;tail", std::string(995, 'r') + "&#12;t\r\nail"},
  };
  for (const auto& c : cases) {
    std::string out = BreakLongLines(c.in);
    EXPECT_EQ(out, c.out) << c.in.size();
    EXPECT_EQ(BreakLongLines(out), out) << c.in.size();
    // No line is longer than 1001 bytes, and no break stands between a
    // lead byte and its trail byte.
    size_t start = 0;
    for (size_t lf = out.find('\n'); lf != std::string::npos; lf = out.find('\n', start)) {
      EXPECT_LE(lf - start, 1002u);  // with the CR
      start = lf + 1;
    }
  }
}

TEST(DecodeStoredText, DecodesFormBytesThenBreaksThenGuards) {
  EXPECT_EQ(DecodeStoredText("a+b%0D%0Ac%26%3D", IsEndMarkLine), "a b\r\nc&=");
  // A forced break must not make a mark: the piece behind it is guarded.
  EXPECT_EQ(DecodeStoredText(std::string(1001, 'a') + "%3C--EOM--%3E", IsEndMarkLine),
            std::string(1001, 'a') + "\r\n<--EOM--> ");
  EXPECT_EQ(DecodeDayText(std::string(1001, 'a') + "%23%23%2306%23%23%23"), std::string(1001, 'a') + "\r\n###06### ");
}

// One rule for every store: a line that the store would read as a mark
// gets a trailing blank; what else is typed stays byte for byte.
TEST(GuardMarkLines, TypedMarkLinesGetABlankInEveryStore) {
  const struct {
    std::string text;
    std::string todo;   // as the ToDo store keeps it
    std::string diary;  // as a month diary keeps it
  } cases[] = {
      {"<--EOM-->", "<--EOM--> ", "<--EOM--> "},
      {"a\r\n<--EOM-->\r\nb", "a\r\n<--EOM--> \r\nb", "a\r\n<--EOM--> \r\nb"},
      {"<--EOM-->\r\n<--EOM-->\r\n", "<--EOM--> \r\n<--EOM--> \r\n", "<--EOM--> \r\n<--EOM--> \r\n"},
      {"line1\r\n<--EOM-->\r\n###06###\r\nINJECTED6", "line1\r\n<--EOM--> \r\n###06###\r\nINJECTED6",
       "line1\r\n<--EOM--> \r\n###06### \r\nINJECTED6"},
      {"###31###\r\n###99###\r\n###00###", "###31###\r\n###99###\r\n###00###",
       "###31### \r\n###99### \r\n###00### "},
      // Not marks: other spellings, other lengths, text around them, and
      // lines guarded before (guarding twice changes nothing).
      {"x<--EOM-->\r\n<--EOM-->y\r\n<--eom-->\r\n<--EOM--> ", "x<--EOM-->\r\n<--EOM-->y\r\n<--eom-->\r\n<--EOM--> ",
       "x<--EOM-->\r\n<--EOM-->y\r\n<--eom-->\r\n<--EOM--> "},
      {"###5###\r\n###100###\r\n## 05###\r\n###06### ", "###5###\r\n###100###\r\n## 05###\r\n###06### ",
       "###5###\r\n###100###\r\n## 05###\r\n###06### "},
      {"", "", ""},
  };
  // A line ends at LF, with or without CR before it.
  EXPECT_EQ(GuardMarkLines("<--EOM-->\n<--EOM-->\r", IsEndMarkLine), "<--EOM--> \n<--EOM--> \r");
  qbtest::PortalFolder portal;
  for (const auto& c : cases) {
    std::string todo = GuardMarkLines(c.text, IsEndMarkLine);
    EXPECT_EQ(todo, c.todo) << c.text;

    // The ToDo record ends at its own mark: the next record loads whole.
    ToDoEntry first{"1", "", "FFFFFF", "WRITE1", "d", todo};
    ToDoEntry second{"2", "", "000000", "WRITE2", "e", "next"};
    std::vector<ToDoEntry> loaded = ParseToDoStore(FormatToDoStore({first, second}));
    ASSERT_EQ(loaded.size(), 2u) << c.text;
    EXPECT_EQ(loaded[0].comment, todo);
    EXPECT_EQ(loaded[1].comment, "next");

    // Day 5 reads back as kept, and day 6 stays without text.
    std::string diary = DecodeDayText(Encoded(c.text));
    EXPECT_EQ(diary, c.diary) << c.text;
    portal.Write(MonthFileName(2024, 5), WithDaySaved(WithDaySaved("", 7, "seven"), 5, diary));
    std::string day5;
    std::string day6;
    std::string day7;
    EXPECT_TRUE(ReadDayText(day5, 2024, 5, 5));
    EXPECT_EQ(day5, c.diary);
    EXPECT_FALSE(ReadDayText(day6, 2024, 5, 6));
    EXPECT_TRUE(ReadDayText(day7, 2024, 5, 7));
    EXPECT_EQ(day7, "seven");
    // Saving the text read back changes nothing more.
    EXPECT_EQ(DecodeDayText(Encoded(day5)), day5);
  }
}

}  // namespace
