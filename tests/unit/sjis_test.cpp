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

}  // namespace
