// Settings files: reading values by section and key, and rewriting one key
// while leaving the rest of the file as it was.
#include <ftw.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/named_pipe.h"
#include "support/temp_dir.h"
#include "platform/profile.h"

namespace {

using qbtest::TempDir;

// Fixture shared by every test below. Each test gets its own fresh TempDir, and the two helpers
// write and read files only inside it.
class PlatformProfile : public ::testing::Test {
 protected:
  // An empty path means the temporary folder was not made. The assertion ends the test before any
  // file is written.
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()) << "mkdtemp failed"; }

  // Writes the text through WriteFileAtomic and returns the path even if the write failed. EXPECT
  // rather than ASSERT records the failure and lets the caller go on. The default name is the one
  // the update test looks for in the folder listing.
  std::string WriteSettings(const std::string& text, const std::string& name = "settings.ini") {
    std::string path = dir_.In(name);
    EXPECT_TRUE(platform::WriteFileAtomic(path, text));
    return path;
  }

  // On a failed read this records a failure and returns empty text, so the comparison that follows
  // also fails.
  std::string ReadBack(const std::string& path) {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(path, text));
    return text;
  }

  // The folder belongs to one test. The update test counts its entries, so nothing but the
  // settings file may be left in it.
  TempDir dir_;
};

// ---------------------------------------------------------------- reading

struct LookupCase {
  // The test name suffix comes from this field, so it must be unique and usable as a gtest name.
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  bool found;
  // Only compared when found is true; a missing key is checked only through the fallback.
  const char* value;  // when found
};

// Each case is read twice, from text and from a file. The rules shown: section and key names match
// whole and without case; the first occurrence in the section wins; blanks and tabs around a value
// go, but inner ones stay; a pair of quotes is removed but a lone quote stays; a line starting
// with ';' never matches.
const LookupCase kLookups[] = {
    {"CaseInsensitiveNames", "[Net]\r\nPort=8080\r\n", "nET", "PORT", true, "8080"},
    {"BlanksAndTabsTrimmed", "[Net]\nPort = \t 8080 \t\n", "Net", "Port", true, "8080"},
    {"InnerBlanksKept", "[A]\nK =  two  words \n", "A", "K", true, "two  words"},
    {"FirstOccurrenceWins", "[A]\nK=first\nK=second\n", "A", "K", true, "first"},
    {"SameKeyOtherSection", "[A]\nK=1\n[B]\nK=2\n", "B", "K", true, "2"},
    {"KeyBeforeAnySection", "K=1\n[A]\nX=2\n", "A", "K", false, ""},
    {"KeyOnlyInOtherSection", "[A]\nX=1\n[B]\nK=2\n", "A", "K", false, ""},
    {"KeyAfterSectionEnds", "[A]\nX=1\n[B]\nY=2\nK=3\n", "A", "K", false, ""},
    {"SectionNamePrefixIsNotSection", "[AB]\nK=1\n", "A", "K", false, ""},
    {"KeyNamePrefixIsNotKey", "[A]\nKey=1\n", "A", "K", false, ""},
    {"EmptyValueIsFound", "[A]\r\nK=\r\n", "A", "K", true, ""},
    {"EqualsInsideValue", "[A]\nK=a=b\n", "A", "K", true, "a=b"},
    {"QuotesRemoved", "[A]\nK=\"quoted value\"\n", "A", "K", true, "quoted value"},
    {"LoneQuoteKept", "[A]\nK=\"\n", "A", "K", true, "\""},
    {"BlanksInsideHeader", "[ A ]\nK=v\n", "A", "K", true, "v"},
    {"LfLastLineWithoutEnd", "[A]\nK=v", "A", "K", true, "v"},
    {"CrLfLastLineWithoutEnd", "[A]\r\nK=v", "A", "K", true, "v"},
    {"CrLfValueHasNoCr", "[A]\r\nK=v\r\nX=w\r\n", "A", "K", true, "v"},
    {"CommentedKeyIsNotKey", "[A]\n;K=x\nK=y\n", "A", "K", true, "y"},
    {"EmptyText", "", "A", "K", false, ""},
};

class PlatformProfileLookup : public PlatformProfile,
                              public ::testing::WithParamInterface<LookupCase> {};

// Checks both entry points on the same text. A key FindProfileValue misses must make
// ReadProfileString give its fallback.
TEST_P(PlatformProfileLookup, FindsValueInTextAndInFile) {
  const LookupCase& c = GetParam();

  // The sentinel is not checked on a miss, so the test does not require FindProfileValue to leave
  // the value alone then.
  std::string value = "untouched";
  EXPECT_EQ(platform::FindProfileValue(c.text, c.section, c.key, value), c.found);
  if (c.found) {
    EXPECT_EQ(value, c.value);
  }

  std::string path = WriteSettings(c.text);
  EXPECT_EQ(platform::ReadProfileString(path, c.section, c.key, "FALLBACK"),
            c.found ? std::string(c.value) : std::string("FALLBACK"));
}

INSTANTIATE_TEST_SUITE_P(PlatformProfile, PlatformProfileLookup, ::testing::ValuesIn(kLookups),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                           return std::string(info.param.name);
                         });

// A file that does not exist is no error: both readers give their fallbacks, 'dflt' and 77.
TEST_F(PlatformProfile, MissingFileGivesFallback) {
  std::string path = dir_.In("absent.ini");
  EXPECT_EQ(platform::ReadProfileString(path, "A", "K", "dflt"), "dflt");
  EXPECT_EQ(platform::ReadProfileInt(path, "A", "K", 77), 77);
}

// A folder with the file's name is treated like a missing file, not an unreadable one.
TEST_F(PlatformProfile, FolderInPlaceOfFileGivesFallback) {
  std::string path = dir_.In("folder.ini");
  ASSERT_TRUE(platform::MakeDirectory(path));
  EXPECT_EQ(platform::ReadProfileString(path, "A", "K", "dflt"), "dflt");
  EXPECT_EQ(platform::ReadProfileInt(path, "A", "K", 77), 77);
}

struct IntCase {
  const char* value;
  int expected;
};

// Leading digits are taken after trimming and quote removal. For example, '8080abc' gives 8080,
// '12 34' gives 12 and '"15"' gives 15. A present key with no digits, such as 'abc', '' or '-',
// gives 0, never the fallback.
const IntCase kInts[] = {
    {"8080abc", 8080}, {"abc", 0},         {" 42 ", 42},   {"-5", -5},
    {"+7", 7},         {"007", 7},         {"", 0},        {"-", 0},
    {"12 34", 12},     {"2147483647", INT_MAX}, {"\"15\"", 15},
};

// Every pass rewrites the same settings.ini, so each read sees only the current value. 999 is
// never expected because the key is always present.
TEST_F(PlatformProfile, ReadProfileIntTakesLeadingDigits) {
  for (const IntCase& c : kInts) {
    std::string path = WriteSettings(std::string("[S]\r\nK=") + c.value + "\r\n");
    EXPECT_EQ(platform::ReadProfileInt(path, "S", "K", 999), c.expected)
        << "value \"" << c.value << "\"";
  }
}

// K exists only under T, so looking in S or in a missing section gives the fallback. Only T gives
// 5.
TEST_F(PlatformProfile, ReadProfileIntMissingKeyGivesFallback) {
  std::string path = WriteSettings("[S]\nOther=1\n[T]\nK=5\n");
  EXPECT_EQ(platform::ReadProfileInt(path, "S", "K", -3), -3);
  EXPECT_EQ(platform::ReadProfileInt(path, "Nope", "K", 12), 12);
  EXPECT_EQ(platform::ReadProfileInt(path, "T", "K", 12), 5);
}

// 2147483648 alone is above INT_MAX, so the minus sign must be applied while parsing. Checked both
// through a file and through ProfileInt directly.
TEST_F(PlatformProfile, ReadProfileIntSmallestInt) {
  std::string path = WriteSettings("[S]\nK=-2147483648\n");
  EXPECT_EQ(platform::ReadProfileInt(path, "S", "K", 0), INT_MIN);
  EXPECT_EQ(platform::ProfileInt("-2147483648"), INT_MIN);
}

// ---------------------------------------------------------------- writing

struct UpdateCase {
  const char* name;
  const char* input;
  const char* section;
  const char* key;
  const char* value;
  const char* expected;
};

// Each expected text is the whole output, byte for byte. A replaced key keeps its line ending. A
// new key goes after the section's last non-blank line. A missing section is appended with the
// file's own line ending. An empty file gets CR LF.
const UpdateCase kUpdates[] = {
    // Replacing a key keeps comments, blank lines, other sections and CR LF.
    {"ReplaceKeepsOtherLines",
     "; top comment\r\n[A]\r\nX=1\r\nK=old\r\n\r\n; note\r\n[B]\r\nK=b\r\n", "A", "K", "new",
     "; top comment\r\n[A]\r\nX=1\r\nK=new\r\n\r\n; note\r\n[B]\r\nK=b\r\n"},
    {"ReplaceSectionCaseInsensitive", "[net]\nPort=1\nHost=h\n", "NET", "Port", "2",
     "[net]\nPort=2\nHost=h\n"},
    {"ReplaceFirstOccurrenceOnly", "[A]\nK=1\nK=2\n", "A", "K", "9", "[A]\nK=9\nK=2\n"},
    {"ReplaceInLaterSection", "[A]\nK=a\n[B]\nK=b\n[C]\nK=c\n", "B", "K", "x",
     "[A]\nK=a\n[B]\nK=x\n[C]\nK=c\n"},
    {"ReplaceLastLineWithoutEnd", "[A]\r\nX=1\r\nK=1", "A", "K", "2", "[A]\r\nX=1\r\nK=2"},
    {"ReplaceWithEmptyValue", "[A]\nK=1\nZ=2\n", "A", "K", "", "[A]\nK=\nZ=2\n"},
    {"ReplaceUnderSpacedHeader", "[ A ]\nK=1\n", "A", "K", "2", "[ A ]\nK=2\n"},
    // A missing key goes at the end of its section.
    {"AddKeyBeforeNextSection", "[A]\r\nX=1\r\n[B]\r\nY=2\r\n", "A", "K", "v",
     "[A]\r\nX=1\r\nK=v\r\n[B]\r\nY=2\r\n"},
    {"AddKeyBeforeBlankSeparator", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n", "A", "K", "v",
     "[A]\r\nX=1\r\nK=v\r\n\r\n[B]\r\nY=2\r\n"},
    {"AddKeyToEmptySection", "[A]\r\n[B]\r\nY=2\r\n", "A", "K", "v",
     "[A]\r\nK=v\r\n[B]\r\nY=2\r\n"},
    {"AddKeyToLastSection", "[A]\nX=1\n", "A", "K", "v", "[A]\nX=1\nK=v\n"},
    {"AddKeyAfterLineWithoutEnd", "[A]\nX=1", "A", "K", "v", "[A]\nX=1\nK=v\n"},
    {"AddKeyAfterCrLfLineWithoutEnd", "[A]\r\nX=1", "A", "K", "v", "[A]\r\nX=1\r\nK=v\r\n"},
    {"AddKeyWhenOnlyInOtherSection", "[A]\nK=1\n[B]\nX=2\n", "B", "K", "v",
     "[A]\nK=1\n[B]\nX=2\nK=v\n"},
    {"AddKeyWhenOnlyBeforeSections", "K=1\n[A]\nX=1\n", "A", "K", "v",
     "K=1\n[A]\nX=1\nK=v\n"},
    {"CommentedKeyIsNotReplaced", "[A]\n;K=1\n", "A", "K", "v", "[A]\n;K=1\nK=v\n"},
    {"KeyPrefixIsNotReplaced", "[A]\nKey=1\n", "A", "K", "v", "[A]\nKey=1\nK=v\n"},
    // A missing section is appended.
    {"AppendSectionCrLf", "[A]\r\nX=1\r\n", "S", "K", "v", "[A]\r\nX=1\r\n[S]\r\nK=v\r\n"},
    {"AppendSectionLf", "[A]\nX=1\n", "S", "K", "v", "[A]\nX=1\n[S]\nK=v\n"},
    {"AppendSectionAfterLineWithoutEnd", "[A]\nX=1", "S", "K", "v", "[A]\nX=1\n[S]\nK=v\n"},
    {"AppendSectionNotPrefix", "[AB]\nK=1\n", "A", "K", "v", "[AB]\nK=1\n[A]\nK=v\n"},
    {"EmptyFile", "", "S", "K", "V", "[S]\r\nK=V\r\n"},
};

class PlatformProfileUpdate : public PlatformProfile,
                              public ::testing::WithParamInterface<UpdateCase> {};

// Runs UpdateProfileText on text only, then reads the result back. For ReplaceFirstOccurrenceOnly
// the old second line K=2 stays, and first-wins reading still gives 9.
TEST_P(PlatformProfileUpdate, UpdateProfileText) {
  const UpdateCase& c = GetParam();
  std::string out = platform::UpdateProfileText(c.input, c.section, c.key, c.value);
  EXPECT_EQ(out, c.expected);

  // Whatever the layout, reading the key back gives the new value.
  std::string value;
  EXPECT_TRUE(platform::FindProfileValue(out, c.section, c.key, value));
  EXPECT_EQ(value, c.value);
}

// Same cases through a file on disk. The expected bytes, the value read back and the folder
// contents must all hold.
TEST_P(PlatformProfileUpdate, WriteProfileStringOnFile) {
  const UpdateCase& c = GetParam();
  std::string path = WriteSettings(c.input);
  ASSERT_TRUE(platform::WriteProfileString(path, c.section, c.key, c.value));
  EXPECT_EQ(ReadBack(path), c.expected);
  EXPECT_EQ(platform::ReadProfileString(path, c.section, c.key, "FALLBACK"), c.value);

  // The rewrite leaves nothing beside the file.
  std::vector<platform::DirEntry> entries = platform::ListDirectory(dir_.Path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "settings.ini");
}

INSTANTIATE_TEST_SUITE_P(PlatformProfile, PlatformProfileUpdate, ::testing::ValuesIn(kUpdates),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                           return std::string(info.param.name);
                         });

// A missing file is rewritten like the EmptyFile case, so the new text uses CR LF.
TEST_F(PlatformProfile, WriteProfileStringCreatesMissingFile) {
  std::string path = dir_.In("new.ini");
  ASSERT_TRUE(platform::WriteProfileString(path, "S", "K", "V"));
  EXPECT_EQ(ReadBack(path), "[S]\r\nK=V\r\n");
}

// Trace: the first call creates [Net] with Port=80. The second appends [Ui]. 'net' matches [Net]
// without case, so Host goes after Port and before [Ui]. 'NET' then replaces Port in place, and
// the header keeps its first spelling.
TEST_F(PlatformProfile, WriteProfileStringSuccessiveKeys) {
  std::string path = dir_.In("many.ini");
  ASSERT_TRUE(platform::WriteProfileString(path, "Net", "Port", "80"));
  ASSERT_TRUE(platform::WriteProfileString(path, "Ui", "Lang", "ja"));
  ASSERT_TRUE(platform::WriteProfileString(path, "net", "Host", "h"));
  ASSERT_TRUE(platform::WriteProfileString(path, "NET", "Port", "8080"));
  EXPECT_EQ(ReadBack(path), "[Net]\r\nPort=8080\r\nHost=h\r\n[Ui]\r\nLang=ja\r\n");
  EXPECT_EQ(platform::ReadProfileInt(path, "net", "port", 0), 8080);
}

// The write fails when the parent folder is absent, and it creates nothing.
TEST_F(PlatformProfile, WriteProfileStringIntoMissingFolderFails) {
  std::string path = dir_.In("no-such-folder/settings.ini");
  EXPECT_FALSE(platform::WriteProfileString(path, "S", "K", "V"));
  EXPECT_FALSE(platform::Exists(path));
}

// 's' matches [S]. K1 is replaced in place and K2 is added after it, keeping the file's LF endings
// and its comment.
TEST_F(PlatformProfile, WriteProfileStringsSetsSeveralKeysInOneWrite) {
  std::string path = WriteSettings("; mine\n[A]\nX=1\n[S]\nK1=old\n");
  ASSERT_TRUE(platform::WriteProfileStrings(path, "s", {{"K1", "one"}, {"K2", "two"}}));
  EXPECT_EQ(ReadBack(path), "; mine\n[A]\nX=1\n[S]\nK1=one\nK2=two\n");
}

TEST_F(PlatformProfile, ExistingFileThatCannotBeReadIsNotReplaced) {
  // A named pipe stands for any file the reader cannot take whole: writing
  // over it from an empty text would lose whatever it holds.
  std::string path = dir_.In("pipe.ini");
  ASSERT_TRUE(qbtest::MakeNamedPipe(path));
  EXPECT_FALSE(platform::WriteProfileString(path, "S", "K", "V"));
  // The path is still not a regular file, so the pipe was left in place rather than replaced by a
  // new file.
  EXPECT_FALSE(platform::IsRegularFile(path));
}

}  // namespace
