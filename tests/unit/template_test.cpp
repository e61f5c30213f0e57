#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "server/portal/custom_tags.h"
#include "server/portal/portal.h"
#include "support/temp_dir.h"

namespace {

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TagSlot& slot : kTagSlots) {
      std::string key = slot.key;
      for (char& c : key) c = static_cast<char>(std::tolower(c));
      portal.tags[static_cast<size_t>(slot.slot)] = key;
    }
    portal.tags[0] = "<!--qb-->";
    portal.tagCount = 15;
  }

  std::string Render(const std::string& page) {
    RenderSink sink(std::string(), static_cast<size_t>(-1));  // never spills
    portal.RenderPage(page, "index.html", sink);
    return sink.Memory();
  }

  Portal portal;
};

const std::string kStopLink = "<a href=\"./index.html?system=ENDSYSTEM\">Quintabelleの終了</a>";

TEST_F(TemplateTest, FindTagMatchesWholeTextWithoutRegardToCase) {
  EXPECT_EQ(portal.FindTag("todo_show1"), 1);
  EXPECT_EQ(portal.FindTag("TODO_SHOW2"), 13);
  EXPECT_EQ(portal.FindTag("EndSystem"), 9);
  EXPECT_EQ(portal.FindTag("endsystem "), -1);
  EXPECT_EQ(portal.FindTag("endsystem id=1"), -1);
  EXPECT_EQ(portal.FindTag("<!--qb-->"), -1);  // the marker is never a tag
  EXPECT_EQ(portal.FindTag(""), -1);

  portal.tags[4] = "endsystem";  // two slots, same text: the lower one wins
  EXPECT_EQ(portal.FindTag("ENDSYSTEM"), 4);
}

TEST_F(TemplateTest, FindTagComparesDoubleByteCharactersAsUnits) {
  portal.tags[9] = "終了ド";
  EXPECT_EQ(portal.FindTag("終了ド"), 9);
  // "ド" and "ォ" differ only in the case of their second byte ("h", "H").
  EXPECT_EQ(portal.FindTag("終了ォ"), -1);
}

TEST_F(TemplateTest, WritesBlockRightAfterTheTag) {
  const struct {
    std::string page;
    std::string rendered;
  } cases[] = {
      {"<p><endsystem></p>", "<p><endsystem>" + kStopLink + "</p>"},
      {"<ENDSYSTEM>x<EndSystem>", "<ENDSYSTEM>" + kStopLink + "x<EndSystem>" + kStopLink},
      {"<end<endsystem>", "<end<endsystem>" + kStopLink},  // a second "<" starts afresh
      {"<endsystem id=1>", "<endsystem id=1>"},            // attributes make another text
      {"<pass_root><link_show><nothing>", "<pass_root><link_show><nothing>"},
      {"endsystem>", "endsystem>"},
      {"<endsystem", "<endsystem"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(c.page), c.rendered) << c.page;
}

TEST_F(TemplateTest, LongTagTextIsDropped) {
  // A "<" with no ">" within 1023 bytes: nothing is inserted, the copy is whole.
  std::string page = "<" + std::string(1023, 'x') + "endsystem>";
  EXPECT_EQ(Render(page), page);
  std::string shorter = "<" + std::string(1022, 'x') + ">";
  EXPECT_EQ(Render(shorter), shorter);
  // After the dropped text, a new "<" starts a tag again.
  std::string after = page + "<endsystem>";
  EXPECT_EQ(Render(after), after + kStopLink);
  // A "<" where the text would reach its limit still starts a new tag.
  std::string restart = "<" + std::string(1023, 'x') + "<endsystem>";
  EXPECT_EQ(Render(restart), restart + kStopLink);
}

TEST_F(TemplateTest, EmptyTagTextFindsTheLowestEmptySlot) {
  portal.tags[9] = "";
  EXPECT_EQ(Render("<>"), "<>" + kStopLink);
  portal.tags[4] = "";  // slot 4 has no block: the lower empty slot wins
  EXPECT_EQ(Render("<>"), "<>");
}

class MarkerTest : public TemplateTest {
 protected:
  bool HasTags(const std::string& content) {
    qbtest::TempDir dir("qb-marker");
    dir.Write("page.html", content);
    platform::File page = platform::File::OpenRead(dir.In("page.html"));
    bool result = portal.HasCustomTags(page);
    char first = 0;
    EXPECT_EQ(page.Read(&first, 1), content.empty() ? 0 : 1);  // left at its start
    if (!content.empty()) {
      EXPECT_EQ(first, content[0]);
    }
    return result;
  }
};

TEST_F(MarkerTest, MarkerCountsOnlyInTheFirstHundredBytes) {
  EXPECT_TRUE(HasTags("<!--qb-->\n<html>"));
  EXPECT_TRUE(HasTags(std::string(91, ' ') + "<!--qb-->"));   // ends at byte 100
  EXPECT_FALSE(HasTags(std::string(92, ' ') + "<!--qb-->"));  // ends at byte 101
  EXPECT_FALSE(HasTags("<html>"));
  EXPECT_FALSE(HasTags(std::string("\0<!--qb-->", 10)));  // the text ends at a zero byte
  EXPECT_FALSE(HasTags(""));
  portal.tags[0] = "";
  EXPECT_TRUE(HasTags("\x89PNG any file"));  // an empty marker: every file
}

TEST_F(MarkerTest, MarkerNeverStartsInsideADoubleByteCharacter) {
  portal.tags[0] = "htm";
  EXPECT_FALSE(HasTags("ドtm"));  // "ド" ends in the byte "h"
  EXPECT_TRUE(HasTags("ドhtm"));
}

}  // namespace
