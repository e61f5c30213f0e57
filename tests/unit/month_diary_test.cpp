/*
 * Checks the month diary. Each month is one file, named from the year and the two-digit month,
 * that holds one section per day. A section is a header line with the day number between hash
 * marks, the text lines, and an end line, all joined by CRLF. Saving a day drops every section of
 * that day and appends a fresh section at the end, so sections stay in the order of their last
 * save. Reading takes the first header that matches. The fixture pins every date to May 2004 at
 * 01:01:01 local time, and a loaded MonthDiary answers from what it read once.
 */
#include "server/calendar/month_diary.h"

#include <gtest/gtest.h>

#include "support/portal_folder.h"
#include "platform/file.h"
#include "server/calendar/local_date.h"

namespace {

// The May 2004 month file as MonthFileName(2004, 5) names it; every fixture test writes and checks
// this one file.
const std::string kFile = "QuintabelleData/200405.log";

class MonthDiaryTest : public ::testing::Test {
 protected:
  // Builds 01:01:01 on the given day of May 2004 and saves the form-encoded value under that time.
  // Returns false both when MakeLocalTime gives no time and when SaveDayText fails.
  static bool Save(int day, const std::string& value) {
    std::optional<std::time_t> date = MakeLocalTime(2004, 5, day, 1, 1, 1);
    return date && SaveDayText(*date, value);
  }
  // Pairs ReadDayText's found flag with the text it left, so one comparison checks both.
  static std::pair<bool, std::string> Read(int day) {
    std::string text;
    bool found = ReadDayText(text, 2004, 5, day);
    return {found, text};
  }
  qbtest::PortalFolder folder;
};

// The month is zero-padded to two digits; December needs no padding.
TEST(MonthFileName, YearAndTwoDigitMonth) {
  EXPECT_EQ(MonthFileName(2004, 5), "QuintabelleData/200405.log");
  EXPECT_EQ(MonthFileName(1970, 12), "QuintabelleData/197012.log");
}

TEST_F(MonthDiaryTest, FirstSaveMakesTheFileAndReadsBack) {
  ASSERT_TRUE(Save(5, "abc"));
  // An empty old file counts as one empty line, which gives the leading CRLF. The file does not
  // end in a line end after the end line.
  EXPECT_EQ(folder.Read(kFile), "\r\n###05###\r\nabc\r\n<--EOM-->");
  EXPECT_EQ(Read(5), std::make_pair(true, std::string("abc")));
  // A day with no section gives false and leaves the text empty.
  EXPECT_EQ(Read(6), std::make_pair(false, std::string()));
  std::string other;
  EXPECT_FALSE(ReadDayText(other, 2004, 6, 5));  // no file for June
}

TEST_F(MonthDiaryTest, SavedSectionsKeepTheirOrderOfLastSave) {
  ASSERT_TRUE(Save(5, "abc"));
  ASSERT_TRUE(Save(12, "def"));
  // A second day is appended after the first day's end line, joined by CRLF.
  EXPECT_EQ(folder.Read(kFile), "\r\n###05###\r\nabc\r\n<--EOM-->\r\n###12###\r\ndef\r\n<--EOM-->");
  ASSERT_TRUE(Save(5, "g+h"));
  // Saving day 5 again removes its old section and appends the new one after day 12. The "+" in
  // the value is decoded to a space before it is stored.
  EXPECT_EQ(folder.Read(kFile), "\r\n###12###\r\ndef\r\n<--EOM-->\r\n###05###\r\ng h\r\n<--EOM-->");
  EXPECT_EQ(Read(5).second, "g h");
  EXPECT_EQ(Read(12).second, "def");
}

// Every case saves over day 7, so each round also checks that a save replaces the section it made
// before.
TEST_F(MonthDiaryTest, DecodedTextsReadBackAsSaved) {
  const struct {
    std::string value;
    std::string text;
  } cases[] = {
      {"one%0D%0Atwo", "one\r\ntwo"},
      {"ends%0D%0A", "ends\r\n"},
      {"x&y=1%26", "x&y=1&"},
      {"%93%FA%96%7B%8C%EA", "日本語"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Save(7, c.value));
    EXPECT_EQ(Read(7), std::make_pair(true, c.text)) << c.value;
  }
  // The empty text keeps its section: header, one empty line, end line.
  EXPECT_EQ(folder.Read(kFile), "\r\n###07###\r\n\r\n<--EOM-->");
}

// 2500 bytes are stored as 1001 + 1001 + 498 bytes, one line each.
TEST_F(MonthDiaryTest, LongTextIsStoredInLinesOf1001Bytes) {
  ASSERT_TRUE(Save(3, std::string(2500, 'a')));
  std::string expected = "\r\n###03###\r\n" + std::string(1001, 'a') + "\r\n" + std::string(1001, 'a') +
                         "\r\n" + std::string(498, 'a') + "\r\n<--EOM-->";
  EXPECT_EQ(folder.Read(kFile), expected);
  // Line breaks come back as CRLF: 2500 bytes of text plus two CRLF pairs give 2504 bytes.
  EXPECT_EQ(Read(3).second.size(), 2504u);
}

// These files were not written by Save. LF line ends are read back joined by CRLF, and lines
// before the first header are skipped. A section with no end line gives false, but its lines are
// still left in the text, each one followed by CRLF. The header must hold exactly the two digits,
// so "###9###" and "### 09###" do not count.
TEST_F(MonthDiaryTest, FilesFromElsewhereReadTheSame) {
  const struct {
    std::string content;
    bool found;
    std::string text;
  } cases[] = {
      {"###09###\nline 1\nline 2\n<--EOM-->\n", true, "line 1\r\nline 2"},
      {"lead\r\nmore lead\r\n###09###\r\nx\r\n<--EOM-->\r\n", true, "x"},
      {"###09###\r\n<--EOM-->", true, ""},
      {"###09###\r\na\r\nb\r\n", false, "a\r\nb\r\n"},  // no end line
      {"###09###\r\na\r\nb", false, "a\r\nb\r\n"},
      {"###09###\r\nfirst\r\n<--EOM-->\r\n###09###\r\nsecond\r\n<--EOM-->", true, "first"},
      {"###9###\r\nx\r\n<--EOM-->", false, ""},
      {"### 09###\r\nx\r\n<--EOM-->", false, ""},
      // A text line that reads as the header counts when it comes first.
      {"###01###\r\n###09###\r\ninner\r\n<--EOM-->\r\n###09###\r\nreal\r\n<--EOM-->", true, "inner"},
      {"x\r\n###09###", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // Write overwrites the month file for each case, and the streamed content names the case that
    // failed.
    folder.Write(kFile, c.content);
    EXPECT_EQ(Read(9), std::make_pair(c.found, c.text)) << c.content;
  }
  // Days beyond two digits have longer headers and are found all the same.
  folder.Write(kFile, "###09###\r\nx\r\n<--EOM-->\r\n###100###\r\nbig\r\n<--EOM-->");
  EXPECT_EQ(Read(100), std::make_pair(true, std::string("big")));
}

// Both day 9 sections go. The lead line and day 2 keep their places, and no empty line is added
// before "lead" because the old file did not start with one.
TEST_F(MonthDiaryTest, SaveRemovesEverySectionOfTheDay) {
  folder.Write(kFile,
               "lead\r\n###09###\r\nold 1\r\n<--EOM-->\r\n###02###\r\nkeep\r\n<--EOM-->\r\n"
               "###09###\r\nold 2\r\n<--EOM-->");
  ASSERT_TRUE(Save(9, "new"));
  EXPECT_EQ(folder.Read(kFile),
            "lead\r\n###02###\r\nkeep\r\n<--EOM-->\r\n###09###\r\nnew\r\n<--EOM-->");
}

// WithDaySaved works on text alone: the old file's lines are each written with CRLF, then the new
// section is written without a trailing line end. In the fourth case the unterminated day 4
// section swallows the "###05###" line and the empty line after it. In the last case the empty
// line left after the old end line becomes the leading CRLF.
TEST(WithDaySaved, CopiesOtherLinesWithCrLf) {
  const struct {
    std::string old;
    std::string result;
  } cases[] = {
      {"", "\r\n###04###\r\nT\r\n<--EOM-->"},
      // A file ending in a line end gives one empty line more.
      {"a\nb\n", "a\r\nb\r\n\r\n###04###\r\nT\r\n<--EOM-->"},
      {"a\r\nb", "a\r\nb\r\n###04###\r\nT\r\n<--EOM-->"},
      // A section without end line runs to the end of the file.
      {"a\r\n###04###\r\nold\r\n###05###\r\n", "a\r\n###04###\r\nT\r\n<--EOM-->"},
      {"###04###\r\nold\r\n<--EOM-->\r\n", "\r\n###04###\r\nT\r\n<--EOM-->"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDaySaved(c.old, 4, "T"), c.result) << c.old;
}

// Two saves must leave exactly the month file beside the Icon entry, so any scratch file left over
// from replacing the month file would change this listing.
TEST_F(MonthDiaryTest, SaveReplacesTheFileWholeAndLeavesNoScratchFiles) {
  ASSERT_TRUE(Save(5, "abc"));
  ASSERT_TRUE(Save(6, "def"));
  std::vector<platform::DirEntry> entries = platform::ListDirectory("QuintabelleData");
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"200405.log", "Icon"}));
  EXPECT_FALSE(folder.Has("tmp.log"));
}

// A folder sits at the month file's path. The save fails, the folder's content stays the same, and
// the day reads as absent.
TEST_F(MonthDiaryTest, UnreadableMonthFileIsLeftAlone) {
  // A folder in the month file's place can be neither read nor replaced.
  folder.Write(kFile + "/inside", "x");
  EXPECT_FALSE(Save(5, "abc"));
  EXPECT_EQ(folder.Read(kFile + "/inside"), "x");
  EXPECT_EQ(Read(5), std::make_pair(false, std::string()));
}

// The diary reads the file when it is built. After the file is removed it still answers for day 5,
// while a diary built afterwards finds nothing.
TEST_F(MonthDiaryTest, LoadedDiaryAnswersFromOneRead) {
  ASSERT_TRUE(Save(5, "abc"));
  MonthDiary diary(2004, 5);
  platform::RemoveFile(kFile);
  std::string text;
  EXPECT_TRUE(diary.ReadDayText(text, 5));
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(MonthDiary(2004, 5).ReadDayText(text, 5));
}

}  // namespace
