// Names both systems can hold: what Windows refuses is refused everywhere.
#include <gtest/gtest.h>

#include "server/core/portable_name.h"
#include "server/memo/memo_name.h"

namespace {

TEST(PortableName, RefusesWhatWindowsCannotHold) {
  for (const char* name : {"a<b.txt", "a>b.txt", "a:b.txt", "a\"b.txt", "a|b.txt", "a?b.txt", "a*b.txt",
                           "a\\b.txt", "a/b.txt", "CON", "con.txt", "Prn.log", "AUX", "nul.txt", "COM1.txt",
                           "com9", "LPT1", "lpt5.txt", "CON .txt", "name.", "name ", ""})
    EXPECT_FALSE(IsPortableFileName(name)) << name;
}

TEST(PortableName, KeepsOrdinaryAndJapaneseNames) {
  // "表" and "ソ" end in the byte of "\"; "ポ" in that of "|": inside a
  // character they are no separator.
  for (const char* name : {"memo.txt", "表.txt", "ソフト.txt", "ポート.txt", "CONSOLE.txt", "COM10.txt",
                           "LPT0.txt", "com.txt", "a.b.c.txt", "アイコン.png"})
    EXPECT_TRUE(IsPortableFileName(name)) << name;
}

TEST(PortableName, NewMemoNamesFollowTheRule) {
  EXPECT_FALSE(MemoNameOfSubject("a?b").has_value());
  EXPECT_FALSE(MemoNameOfSubject("con").has_value());
  EXPECT_EQ(MemoNameOfSubject("表").value_or(""), "表.txt");
}

}  // namespace
