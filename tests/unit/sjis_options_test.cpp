/*
 * Checks that sjis::Find never reports a hit that starts on a trail byte. It also checks that
 * ParseOptions reads each flag's value, fills defaults when none are given, and rejects bad
 * values, a missing value, unknown flags and an empty instance name.
 */
#include <gtest/gtest.h>

#include "server/core/options.h"
#include "server/core/sjis.h"

namespace {

TEST(Sjis, FindSkipsSecondBytes) {
  // "ド" is the byte 0x83 followed by "h", so the "h" at index 1 is a trail byte. The first real
  // match is at index 2.
  EXPECT_EQ(sjis::Find("ドhtm", "htm"), 2u);
  EXPECT_EQ(sjis::Find("ドtm", "htm"), std::string_view::npos);
  EXPECT_EQ(sjis::Find("表\\", "\\"), 2u);  // "表" ends in "\"
  EXPECT_EQ(sjis::Find("abc", ""), 0u);
  EXPECT_EQ(sjis::Find("ab", "abc"), std::string_view::npos);
  EXPECT_EQ(sjis::Find("a\x83", "\x83"), 1u);  // a lead byte at the very end still matches
}

TEST(Options, CommandLine) {
  const char* full[] = {"quintabelle", "--settings", "/x/q.ini", "--instance", "t1",
                        "--notify", "console", "--answer", "no",
                        "--clipboard-command", "xclip -i"};
  AppOptions options;
  std::string error;
  // argc 11 counts the program name plus five flag and value pairs.
  ASSERT_TRUE(ParseOptions(11, full, options, error)) << error;
  EXPECT_EQ(options.settingsPath, "/x/q.ini");
  EXPECT_EQ(options.instance, "t1");
  EXPECT_EQ(options.notify, platform::NotifyMode::Console);
  EXPECT_FALSE(options.answer);
  EXPECT_EQ(options.clipboardCommand, "xclip -i");

  AppOptions defaults;
  const char* none[] = {"quintabelle"};
  ASSERT_TRUE(ParseOptions(1, none, defaults, error));
  EXPECT_EQ(defaults.instance, "Quintabelle");
  EXPECT_TRUE(defaults.answer);
  EXPECT_EQ(defaults.notify, platform::NotifyMode::Auto);

  const std::vector<std::vector<const char*>> bad = {
      {"q", "--notify", "popup"}, {"q", "--answer", "maybe"}, {"q", "--settings"},
      {"q", "--unknown", "x"},    {"q", "--instance", ""},
  };
  for (const auto& args : bad) {
    AppOptions o;
    // Each bad list must fail. The error text is not checked.
    EXPECT_FALSE(ParseOptions(static_cast<int>(args.size()), args.data(), o, error)) << args[1];
  }
}

}  // namespace
