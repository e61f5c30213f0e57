// Exec lines of the autostart entry: a path stays one argument whatever
// it holds, so no blank, quote or "$" in it changes what is started.
#include <gtest/gtest.h>

#include "config/autostart_entry.h"

namespace {

struct ExecCase {
  const char* arg;
  const char* written;  // as it stands in the entry file
};

const ExecCase kArgs[] = {
    {"/usr/bin/quintabelle", "/usr/bin/quintabelle"},
    {"--settings", "--settings"},
    {"/home/me/my portal/Q.ini", "\"/home/me/my portal/Q.ini\""},
    {"", "\"\""},
    {"/a\"b", "\"/a\\\\\"b\""},       // quote: \" in the argument, each \ doubled in the file
    {"/a$HOME", "\"/a\\\\$HOME\""},   // no expansion by a launcher's shell
    {"/a`id`", "\"/a\\\\`id\\\\`\""},
    {"/a\\b", "\"/a\\\\\\\\b\""},     // a backslash: four in the file
    {"/100%", "/100%%"},              // not a field code
    {"/a;b|c&d", "\"/a;b|c&d\""},
    {"/a'b", "\"/a'b\""},
    {"/a\nb", "\"/a\\nb\""},
};

TEST(AutostartEntry, ExecArgumentsAreQuotedAndEscaped) {
  for (const ExecCase& c : kArgs) EXPECT_EQ(ExecArgument(c.arg), c.written) << c.arg;
  // A path is the file system's bytes, UTF-8 on a desktop: passed as it is.
  std::string utf8 = reinterpret_cast<const char*>(u8"/ホーム/表示");
  EXPECT_EQ(ExecArgument(utf8), utf8);
}

TEST(AutostartEntry, EntryStartsTheCommandAtLogon) {
  EXPECT_EQ(AutostartEntryText({"/opt/qb/quintabelle", "--settings", "/home/me/a b.ini"}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quintabelle\n"
            "Exec=/opt/qb/quintabelle --settings \"/home/me/a b.ini\"\n"
            "Terminal=false\n");
}

}  // namespace
