// Names between UTF-8 (on disk) and the program's Shift-JIS form: a
// character that Shift-JIS lacks, or has only as a look-alike that reads
// back as another character, stands as its reference, so a page shows and
// sends back the name on disk.
#include <gtest/gtest.h>

#include "platform/charset.h"

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(ProgramFormOf, WritesCharactersThatDoNotComeBackAsReferences) {
  const struct {
    std::string utf8;
    std::string program;
  } cases[] = {
      {Utf8(u8"ハート 赤.png"), "ハート 赤.png"},
      {Utf8(u8"～"), "～"},  // the full-width tilde is Shift-JIS 81 60 both ways
      {Utf8(u8"plan 〜 May.txt"), "plan &#12316; May.txt"},
      {Utf8(u8"— ‖ ¢ £ ¬"), "&#8212; &#8214; &#162; &#163; &#172;"},
      {Utf8(u8"予定😀"), "予定&#128512;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ProgramFormOf(c.utf8), c.program) << c.utf8;
    EXPECT_EQ(platform::Utf8FormOf(c.program), c.utf8) << c.utf8;
  }
}

}  // namespace
