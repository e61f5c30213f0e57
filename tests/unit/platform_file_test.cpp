// Files and folders: atomic replacement, opening for reading, whole-file
// reads and folder listings.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/file.h"
#include "support/named_pipe.h"
#include "support/temp_dir.h"

namespace {

using qbtest::TempDir;

class PlatformFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()) << "mkdtemp failed"; }

  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::DirEntry& e : platform::ListDirectory(folder)) names.push_back(e.name);
    return names;
  }

  // Writes a file the plain way, without the code under test.
  void Put(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!data.empty()) {
      ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    }
    std::fclose(f);
  }

  TempDir dir_;
};

std::string BinaryBlob(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return data;
}

// ---------------------------------------------------------------- WriteFileAtomic

TEST_F(PlatformFile, WriteFileAtomicCreatesAndReplaces) {
  std::string path = dir_.In("data.bin");
  std::string first = BinaryBlob(100000);  // NUL bytes and more than one read buffer
  ASSERT_TRUE(platform::WriteFileAtomic(path, first));
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, first);

  // Shorter content must not leave a tail of the old one.
  ASSERT_TRUE(platform::WriteFileAtomic(path, "short"));
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, "short");

  ASSERT_TRUE(platform::WriteFileAtomic(path, ""));
  ASSERT_TRUE(platform::ReadWholeFile(path, got));
  EXPECT_EQ(got, "");

  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"data.bin"});
}

TEST_F(PlatformFile, WriteFileAtomicTakesNamesAtTheLengthLimit) {
  std::string path = dir_.In(std::string(255, 'n'));
  ASSERT_TRUE(platform::WriteFileAtomic(path, "data"));
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{std::string(255, 'n')});
}

TEST_F(PlatformFile, WriteFileAtomicOverFolderFailsAndCleansUp) {
  std::string path = dir_.In("taken");
  ASSERT_TRUE(platform::MakeDirectory(path));
  EXPECT_FALSE(platform::WriteFileAtomic(path, "data"));
  EXPECT_TRUE(platform::IsDirectory(path));
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"taken"});
}

TEST_F(PlatformFile, WriteFileAtomicIntoMissingFolderFails) {
  std::string path = dir_.In("missing/data.txt");
  EXPECT_FALSE(platform::WriteFileAtomic(path, "data"));
  EXPECT_FALSE(platform::Exists(path));
  EXPECT_TRUE(Names(dir_.Path()).empty());
}

// ---------------------------------------------------------------- OpenRead / ReadWholeFile

TEST_F(PlatformFile, OpenReadRefusesFolderAndMissingFile) {
  ASSERT_TRUE(platform::MakeDirectory(dir_.In("sub")));
  EXPECT_FALSE(platform::File::OpenRead(dir_.In("sub")).IsOpen());
  EXPECT_FALSE(platform::File::OpenRead(dir_.Path()).IsOpen());
  EXPECT_FALSE(platform::File::OpenRead(dir_.In("absent")).IsOpen());
  EXPECT_FALSE(platform::File::OpenRead("").IsOpen());
}

TEST_F(PlatformFile, OpenReadRefusesNamedPipeWithoutWaiting) {
  // Opening a pipe with no writer would block the server's one thread.
  ASSERT_TRUE(qbtest::MakeNamedPipe(dir_.In("pipe")));
  EXPECT_FALSE(platform::File::OpenRead(dir_.In("pipe")).IsOpen());
  std::string content;
  EXPECT_FALSE(platform::ReadWholeFile(dir_.In("pipe"), content));
}

TEST_F(PlatformFile, OpenReadOpensRegularFile) {
  Put(dir_.In("f.txt"), "hello world");
  platform::File file = platform::File::OpenRead(dir_.In("f.txt"));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.OpenSize(), 11);
  char buffer[5];
  ASSERT_EQ(file.Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  std::string rest;
  ASSERT_TRUE(file.ReadRest(rest));
  EXPECT_EQ(rest, " world");
  ASSERT_TRUE(file.Rewind());
  rest.clear();
  ASSERT_TRUE(file.ReadRest(rest));
  EXPECT_EQ(rest, "hello world");
}

TEST_F(PlatformFile, OpenReadTellsTheTimeOfTheLastChange) {
  Put(dir_.In("f.txt"), "x");
  ASSERT_TRUE(qbtest::SetModifiedTime(dir_.In("f.txt"), 1600000000));
  platform::File file = platform::File::OpenRead(dir_.In("f.txt"));
  EXPECT_EQ(file.OpenModified(), 1600000000);
  platform::File moved = std::move(file);
  EXPECT_EQ(moved.OpenModified(), 1600000000);
  EXPECT_EQ(platform::File().OpenModified(), -1);
}

TEST_F(PlatformFile, ReadWholeFileReadsExactBytes) {
  struct Case {
    const char* label;
    std::string data;
  };
  const Case cases[] = {
      {"empty", ""},
      {"crlf kept", "a\r\nb\r\n"},
      {"nul bytes", std::string("a\0b\0", 4)},
      {"larger than one read buffer", BinaryBlob(65536 * 3 + 17)},
  };
  for (const Case& c : cases) {
    std::string path = dir_.In("whole.bin");
    Put(path, c.data);
    std::string out = "previous content";  // replaced, not appended to
    ASSERT_TRUE(platform::ReadWholeFile(path, out)) << c.label;
    EXPECT_EQ(out.size(), c.data.size()) << c.label;
    EXPECT_TRUE(out == c.data) << c.label;
  }
}

TEST_F(PlatformFile, ReadWholeFileFailsOnFolderAndMissingFile) {
  std::string out;
  EXPECT_FALSE(platform::ReadWholeFile(dir_.Path(), out));
  EXPECT_FALSE(platform::ReadWholeFile(dir_.In("absent"), out));
}

// ---------------------------------------------------------------- new files and identity

// Makes a link of the kind at name to target; false where the system or
// the file system has none.
bool Link(bool symbolic, const std::string& target, const std::string& name) {
  std::error_code code;
  if (symbolic)
    std::filesystem::create_symlink(qbtest::NativePath(target), qbtest::NativePath(name), code);
  else
    std::filesystem::create_hard_link(qbtest::NativePath(target), qbtest::NativePath(name), code);
  return !code;
}

// Nothing is created through a name that stands already: a file, a link to
// a file elsewhere, a link that leads nowhere.
TEST_F(PlatformFile, CreateMakesOnlyNewFilesAndNeverFollowsALink) {
  Put(dir_.In("victim"), "victim");
  Put(dir_.In("there"), "there");
  // Each kind of link where this system lets a test make it (Wine makes
  // hard links only).
  std::vector<std::string> names = {"there"};
  if (Link(true, dir_.In("victim"), dir_.In("link"))) names.push_back("link");
  if (Link(true, dir_.In("nowhere"), dir_.In("dangling"))) names.push_back("dangling");
  if (Link(false, dir_.In("victim"), dir_.In("hard"))) names.push_back("hard");
  for (const std::string& name : names) EXPECT_FALSE(platform::File::Create(dir_.In(name)).IsOpen()) << name;
  EXPECT_FALSE(platform::Exists(dir_.In("nowhere")));
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In("victim"), got));
  EXPECT_EQ(got, "victim");
  platform::File fresh = platform::File::Create(dir_.In("fresh"));
  ASSERT_TRUE(fresh.IsOpen());
  EXPECT_TRUE(fresh.Write("new"));
  fresh.Close();
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In("fresh"), got));
  EXPECT_EQ(got, "new");
}

// A scratch file gives back what was written, from its start and with its
// size, and leaves nothing in its folder.
TEST_F(PlatformFile, ScratchFileReadsBackAndLeavesNothing) {
  const std::string blob = BinaryBlob(300000);
  platform::File scratch = platform::File::CreateScratch(dir_.Path());
  ASSERT_TRUE(scratch.IsOpen());
#ifndef _WIN32
  EXPECT_TRUE(Names(dir_.Path()).empty()) << "no name while open";
#endif
  ASSERT_TRUE(scratch.Write(blob));
  ASSERT_TRUE(scratch.RewindToRead());
  EXPECT_EQ(scratch.OpenSize(), static_cast<int64_t>(blob.size()));
  std::string got;
  ASSERT_TRUE(scratch.ReadRest(got));
  EXPECT_TRUE(got == blob);
  scratch.Close();
  EXPECT_TRUE(Names(dir_.Path()).empty());
  EXPECT_FALSE(platform::File::CreateScratch(dir_.In("absent")).IsOpen());
}

// The identity is the file's, whatever name reached it; another file with
// the same content has its own.
TEST_F(PlatformFile, IdentityIsTheFilesWhateverNameReachedIt) {
  Put(dir_.In("a"), "same");
  Put(dir_.In("b"), "same");
  ASSERT_TRUE(platform::MakeDirectory(dir_.In("sub")));
  if (!Link(false, dir_.In("a"), dir_.In("a2"))) GTEST_SKIP() << "hard links cannot be made here";
  std::vector<std::string> names = {"a", "a2"};
  if (Link(true, dir_.In("a"), dir_.In("s"))) names.push_back("s");
  platform::File a = platform::File::OpenRead(dir_.In(names.back()));
  ASSERT_TRUE(a.IsOpen());
  ASSERT_TRUE(a.Identity().known);
  EXPECT_EQ(a.LinkCount(), 2u);
  EXPECT_EQ(platform::File::OpenRead(dir_.In("b")).LinkCount(), 1u);
  for (const std::string& name : names) EXPECT_TRUE(platform::IdentityOf(dir_.In(name)) == a.Identity()) << name;
  EXPECT_TRUE(platform::File::OpenRead(dir_.In("a2")).Identity() == a.Identity());
  EXPECT_TRUE(platform::IdentityOf(dir_.In("b")) != a.Identity());
  // Folders have one too; nothing has none, and two unknowns differ.
  EXPECT_TRUE(platform::IdentityOf(dir_.In("sub")).known);
  EXPECT_TRUE(platform::IdentityOf(dir_.In("sub")) != platform::IdentityOf(dir_.Path()));
  EXPECT_FALSE(platform::IdentityOf(dir_.In("absent")).known);
  EXPECT_TRUE(platform::IdentityOf(dir_.In("absent")) != platform::IdentityOf(dir_.In("absent")));
}

// Told from the names where no link is on the way, asked of the file
// otherwise: the same answer either way.
TEST_F(PlatformFile, OpenedFilesRealPathIsTheOneTheSystemTells) {
  Put(dir_.In("a"), "a");
  ASSERT_TRUE(platform::MakeDirectory(dir_.In("sub")));
  Put(dir_.In("sub/b"), "b");
  Link(true, "sub/b", dir_.In("s"));
  Link(true, "sub", dir_.In("linked"));
  Link(true, dir_.In("a"), dir_.In("sub/up"));
  const std::string before = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(dir_.Path()));
  const std::string folder = platform::CurrentDirectory() + "/";
  for (const char* path : {"a", "sub/b", "s", "linked/b", "sub/up", "./a", "sub//b", "sub/../a", "sub", "absent", ""}) {
    std::string real = "left over";
    platform::File opened = platform::OpenReadWithRealPath(folder, path, real);
    platform::File plain = platform::File::OpenRead(path);
    ASSERT_EQ(opened.IsOpen(), plain.IsOpen()) << path;
    if (!plain.IsOpen()) {
      EXPECT_EQ(real, "") << path;
      continue;
    }
    EXPECT_EQ(real, platform::RealPathOf(plain)) << path;
    EXPECT_TRUE(opened.Identity() == plain.Identity()) << path;
    EXPECT_EQ(opened.OpenSize(), plain.OpenSize()) << path;
  }
  EXPECT_TRUE(platform::ChangeDirectory(before));
}

// ---------------------------------------------------------------- ListDirectory

TEST_F(PlatformFile, ListDirectorySortsAndMarksEntries) {
  Put(dir_.In("b.txt"), "b");
  Put(dir_.In(".hidden"), "h");
  Put(dir_.In("a.txt"), "a");
  Put(dir_.In("Zeta"), "z");
  Put(dir_.In("..dots"), "d");
  ASSERT_TRUE(platform::MakeDirectory(dir_.In("sub")));
  ASSERT_TRUE(platform::MakeDirectory(dir_.In(".git")));
  Put(dir_.In("sub/inner.txt"), "i");  // not listed: only one level

  struct Expected {
    const char* name;
    bool isDirectory;
    bool isHidden;
  };
  const Expected expected[] = {
      {"..dots", false, true}, {".git", true, true},  {".hidden", false, true},
      {"Zeta", false, false},  {"a.txt", false, false}, {"b.txt", false, false},
      {"sub", true, false},
  };
  std::vector<platform::DirEntry> entries = platform::ListDirectory(dir_.Path());
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name) << "entry " << i;
    EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory) << entries[i].name;
    EXPECT_EQ(entries[i].isHidden, expected[i].isHidden) << entries[i].name;
  }
}

TEST_F(PlatformFile, ListDirectoryWithTrailingSlashStillMarksFolders) {
  ASSERT_TRUE(platform::MakeDirectory(dir_.In("sub")));
  Put(dir_.In("file"), "f");
  std::vector<platform::DirEntry> entries = platform::ListDirectory(dir_.Path() + "/");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "file");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].isDirectory);
}

TEST_F(PlatformFile, ListDirectoryOfEmptyMissingOrFileIsEmpty) {
  EXPECT_TRUE(platform::ListDirectory(dir_.Path()).empty());
  EXPECT_TRUE(platform::ListDirectory(dir_.In("absent")).empty());
  Put(dir_.In("f"), "x");
  EXPECT_TRUE(platform::ListDirectory(dir_.In("f")).empty());
}

// ---------------------------------------------------------------- names on disk

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Names are Shift-JIS in the program and UTF-8 on disk.
TEST_F(PlatformFile, JapaneseNamesAreUtf8OnDisk) {
  const std::string name = "日本語メモ.txt";  // Shift-JIS: the sources are compiled to code page 932
  const std::string onDisk = U8(u8"日本語メモ.txt");
  ASSERT_NE(name, onDisk);
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.In(name), "text"));
  EXPECT_TRUE(dir_.Has(onDisk));
  EXPECT_FALSE(dir_.Has(name));
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{name});
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(name), got));
  EXPECT_EQ(got, "text");
  EXPECT_TRUE(platform::Exists(dir_.In(name)));
  EXPECT_TRUE(platform::IsRegularFile(dir_.In(name)));

  ASSERT_TRUE(platform::MakeDirectory(dir_.In("フォルダ")));
  EXPECT_TRUE(dir_.Has(U8(u8"フォルダ")));
  EXPECT_TRUE(platform::IsDirectory(dir_.In("フォルダ")));
  ASSERT_TRUE(platform::RenameFile(dir_.In(name), dir_.In("フォルダ/移動.txt")));
  EXPECT_TRUE(dir_.Has(U8(u8"フォルダ/移動.txt")));
  EXPECT_EQ(Names(dir_.In("フォルダ")), std::vector<std::string>{"移動.txt"});
  EXPECT_TRUE(platform::RemoveFile(dir_.In("フォルダ/移動.txt")));
  EXPECT_TRUE(Names(dir_.In("フォルダ")).empty());
}

// A name written before names were converted is used as it stands; a
// character without a Shift-JIS form is its reference in the program.
TEST_F(PlatformFile, NamesOnDiskWithoutAConversionAreUsedAsTheyStand) {
  const std::string legacy = "古い.txt";  // Shift-JIS bytes on disk: no UTF-8
  Put(dir_.In(legacy), "old");
  Put(dir_.In(U8(u8"😀♥.txt")), "smile");  // UTF-8 without a Shift-JIS form
  const std::string emoji = "&#128512;&#9829;.txt";
  std::vector<std::string> names = Names(dir_.Path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), legacy), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), emoji), names.end());
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(legacy), got));
  EXPECT_EQ(got, "old");
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(emoji), got));
  EXPECT_EQ(got, "smile");
  // A name written with references by an older build still opens as such.
  Put(dir_.In("&#9829;old.txt"), "refs");
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In("&#9829;old.txt"), got));
  EXPECT_EQ(got, "refs");
  ASSERT_TRUE(platform::RemoveFile(dir_.In("&#9829;old.txt")));
  // New names get the character itself; the program form comes back.
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.In("予定&#x1F600;.txt"), "new"));
  EXPECT_TRUE(dir_.Has(U8(u8"予定") + "\xF0\x9F\x98\x80.txt"));
  ASSERT_TRUE(platform::RemoveFile(dir_.In("予定&#128512;.txt")));
  // Saving it again replaces that very file; no second name appears.
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.In(legacy), "new"));
  EXPECT_EQ(dir_.Read(legacy), "new");
  EXPECT_EQ(Names(dir_.Path()).size(), 2u);
}

// Every name on disk has a program form of its own that leads back to it:
// an "&" of the name that would read as a reference is escaped.
TEST(PlatformNames, EachNameOnDiskHasItsOwnProgramForm) {
  const struct {
    std::string onDisk;
    std::string program;
  } cases[] = {
      {"a\xF0\x9F\x98\x80.txt", "a&#128512;.txt"},
      {"a&#128512;.txt", "a&#38;#128512;.txt"},  // as an older build named it
      {"a&#x1F600;.txt", "a&#38;#x1F600;.txt"},
      {"a&#38;#128512;.txt", "a&#38;#38;#128512;.txt"},
      {U8(u8"予定") + "&#9829;\xE2\x99\xA5", "予定&#38;#9829;&#9829;"},
      {"a&b.txt", "a&b.txt"},  // nothing that reads as a reference: as it is
      {"a&#38;b.txt", "a&#38;b.txt"},
      {"a&#60;.txt", "a&#60;.txt"},
      {"a&#12", "a&#12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ProgramFormOf(c.onDisk), c.program) << c.onDisk;
    EXPECT_EQ(platform::Utf8FormOf(c.program), c.onDisk) << c.program;
  }
}

// A file named with a reference by an older build beside the file of the
// character itself: each lists, opens, is written and goes under its own
// name.
TEST_F(PlatformFile, NamesThatReadAsOneAnotherStayApart) {
  const std::string emoji = "dup&#128512;.txt";
  const std::string literal = "dup&#38;#128512;.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.In(emoji), "new"));
  Put(dir_.In("dup&#128512;.txt"), "old");  // the name as it stands on disk
  EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{emoji, literal}));
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(literal), got));
  EXPECT_EQ(got, "old");
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(emoji), got));
  EXPECT_EQ(got, "new");
  ASSERT_TRUE(platform::WriteFileAtomic(dir_.In(literal), "old2"));
  EXPECT_EQ(dir_.Read("dup&#128512;.txt"), "old2");
  ASSERT_TRUE(platform::RemoveFile(dir_.In(literal)));
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{emoji});
  ASSERT_TRUE(platform::ReadWholeFile(dir_.In(emoji), got));
  EXPECT_EQ(got, "new");
}

// ---------------------------------------------------------------- leftover temporaries

TEST_F(PlatformFile, RemoveAtomicTemporariesRemovesOnlyOurOwnNames) {
  for (const char* name : {".qb-abc123", ".qb-XYZ789"}) Put(dir_.In(name), "left by a killed save");
  const std::vector<std::string> kept = {".qb-ab_123", ".qb-abc12", ".qb-abc1234", ".qb-dir123", "notes.txt",
                                         "x.qb-abc123"};
  for (const std::string& name : kept)
    if (name != ".qb-dir123") Put(dir_.In(name), "user file");
  ASSERT_TRUE(platform::MakeDirectory(dir_.In(".qb-dir123")));
  EXPECT_EQ(platform::RemoveAtomicTemporaries(dir_.Path()), 2);
  EXPECT_EQ(Names(dir_.Path()), kept);
  EXPECT_EQ(platform::RemoveAtomicTemporaries(dir_.In("absent")), 0);
}

}  // namespace
