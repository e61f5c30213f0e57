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
}

}  // namespace
