/*
 * Checks ParseOptions on argument lists: each value option is read, defaults apply when nothing is
 * given, flags take no value, and the parser refuses unknown options, bad values, a missing value
 * and an empty instance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/portal/options.h"

namespace {

TEST(Options, CommandLine) {
  const char* full[] = {"quintabelle", "--settings", "/x/q.ini", "--instance", "t1",
                        "--notify", "console", "--answer", "no",
                        "--clipboard-command", "xclip -i"};
  AppOptions options;
  std::string error;
  // The count includes the program name at index 0.
  ASSERT_TRUE(ParseOptions(11, full, options, error)) << error;
  EXPECT_EQ(options.settingsPath, "/x/q.ini");
  EXPECT_EQ(options.instance, "t1");
  EXPECT_EQ(options.notify, platform::NotifyMode::Console);
  EXPECT_FALSE(options.answer);
  EXPECT_EQ(options.clipboardCommand, "xclip -i");

  AppOptions defaults;
  const char* none[] = {"quintabelle"};
  // With only the program name, every field keeps its default.
  ASSERT_TRUE(ParseOptions(1, none, defaults, error));
  EXPECT_EQ(defaults.instance, "Quintabelle");
  EXPECT_TRUE(defaults.answer);
  EXPECT_EQ(defaults.notify, platform::NotifyMode::Auto);
  EXPECT_FALSE(defaults.open);
  EXPECT_FALSE(defaults.version);

  // The flags take no value: the option after them is read as one.
  AppOptions flags;
  const char* withFlags[] = {"quintabelle", "--open", "--instance", "t2", "--version"};
  ASSERT_TRUE(ParseOptions(5, withFlags, flags, error)) << error;
  EXPECT_TRUE(flags.open);
  EXPECT_TRUE(flags.version);
  EXPECT_EQ(flags.instance, "t2");

  // Refused in turn: a notify mode it does not know, an answer other than the accepted words, an
  // option with no value, an unknown option, and an empty instance name. Only the false result is
  // checked, not the error text.
  const std::vector<std::vector<const char*>> bad = {
      {"q", "--notify", "popup"}, {"q", "--answer", "maybe"}, {"q", "--settings"},
      {"q", "--unknown", "x"},    {"q", "--instance", ""},
  };
  for (const auto& args : bad) {
    AppOptions o;
    EXPECT_FALSE(ParseOptions(static_cast<int>(args.size()), args.data(), o, error)) << args[1];
  }
}

}  // namespace
