#include <gtest/gtest.h>

#include "server/core/sjis.h"

namespace {

TEST(Sjis, FindSkipsSecondBytes) {
  EXPECT_EQ(sjis::Find("ドhtm", "htm"), 2u);
  EXPECT_EQ(sjis::Find("ドtm", "htm"), std::string_view::npos);
  EXPECT_EQ(sjis::Find("表\\", "\\"), 2u);  // "表" ends in "\"
  EXPECT_EQ(sjis::Find("abc", ""), 0u);
  EXPECT_EQ(sjis::Find("ab", "abc"), std::string_view::npos);
  EXPECT_EQ(sjis::Find("a\x83", "\x83"), 1u);  // a lead byte at the very end still matches
  // "ド" is 0x83 "h": byte hits inside characters are passed over, also
  // when a search starts further on.
  EXPECT_EQ(sjis::Find("ドhドh", "h"), 2u);
  EXPECT_EQ(sjis::Find("ドhドh", "h", 3), 5u);
  EXPECT_EQ(sjis::Find("ドド", "h"), std::string_view::npos);
  EXPECT_EQ(sjis::Find("abc", "c", 4), std::string_view::npos);
}

// The search takes short cuts (byte search alone for needles that start
// with no trail byte, a walk from the nearest sure boundary otherwise):
// it must find what walking every character from the start finds, on
// texts made of the bytes where the rules meet.
TEST(Sjis, FindAgreesWithAWalkFromTheStart) {
  const char alphabet[] = {'A', 'h', '<', '\r', '\n', '\x40', '\x7E', '\x7F', '\x80', '\x81', '\x9F', '\xA0', '\xE0', '\xFC', '\xFD'};
  unsigned seed = 7;
  auto pick = [&](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto walked = [](std::string_view text, std::string_view needle, size_t from) {
    for (size_t i = 0; i <= text.size(); i += i < text.size() ? sjis::CharLength(text, i) : 1)
      if (i >= from && text.substr(i).starts_with(needle)) return i;
    return std::string_view::npos;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text, needle;
    for (size_t n = pick(24); n > 0; --n) text += alphabet[pick(sizeof alphabet)];
    for (size_t n = 1 + pick(3); n > 0; --n) needle += alphabet[pick(sizeof alphabet)];
    // from must be a boundary: one of the walk's own positions.
    size_t from = 0;
    for (size_t steps = pick(4); steps > 0 && from < text.size(); --steps) from += sjis::CharLength(text, from);
    ASSERT_EQ(sjis::Find(text, needle, from), walked(text, needle, from)) << round;
  }
}

// A lead byte starts a character only when a valid trail byte follows;
// otherwise each byte stands alone.
TEST(Sjis, CharLengthNeedsAValidTrailByte) {
  const struct {
    std::string_view text;
    size_t length;
  } cases[] = {
      {"あ", 2},       {"表", 2},       {"\x81\x40", 2}, {"\x81\x7E", 2}, {"\x81\x80", 2},
      {"\x81\xFC", 2}, {"\xFC\x40", 2}, {"\x81\x3F", 1}, {"\x81\x7F", 1}, {"\x81\xFD", 1},
      {"\x81<", 1},    {"\x81\"", 1},   {"\x81&", 1},    {"\x81\r", 1},   {"\x81 ", 1},
      {"\x81", 1},     {"\xA0\x40", 1}, {"\xDF\x40", 1}, {"a\x40", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sjis::CharLength(c.text, 0), c.length) << c.text;
}

TEST(Sjis, WalksStepOverNoByteThatEndsNoCharacter) {
  // The "<" after a stray lead byte is found; the "h" inside "ド" is not.
  EXPECT_EQ(sjis::Find("\x81<", "<"), 1u);
  EXPECT_EQ(sjis::Find("\x83\"x\"", "\""), 1u);
  EXPECT_TRUE(sjis::EqualsNoCase("\x81<TAG", "\x81<tag"));
  // "\x83H" and "\x83h" (ド) are two different double-byte characters.
  EXPECT_FALSE(sjis::EqualsNoCase("\x83H", "\x83h"));
  EXPECT_TRUE(sjis::EqualsNoCase("ドA", "ドa"));
  EXPECT_LT(sjis::CompareNoCase("\x81 a", "\x81 B"), 0);
  EXPECT_LT(sjis::CompareNoCase("abc", "ABCD"), 0);
  EXPECT_EQ(sjis::CompareNoCase("Memo", "mEMO"), 0);
}

}  // namespace
