// A folder's listing with its files' facts, kept between calls: every
// change made since the last call shows in the next, however soon.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/folder_listing.h"
#include "support/temp_dir.h"

namespace {

using qbtest::NativePath;
using qbtest::TempDir;

const platform::DirEntry* Find(const std::vector<platform::DirEntry>& entries, const std::string& name) {
  for (const platform::DirEntry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

TEST(FolderListing, EveryChangeShowsInTheNextCall) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  dir.Write("a.txt", "apple");
  dir.Write("b.txt", "berry");
  platform::FolderListing listing(dir.Path());

  const platform::DirEntry* a = Find(listing.Current(), "a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->facts.identity.known);
  EXPECT_EQ(a->facts.size, 5);
  const platform::FileFacts before = a->facts;
  // Unchanged: the same facts.
  ASSERT_NE(Find(listing.Current(), "a.txt"), nullptr);
  EXPECT_EQ(Find(listing.Current(), "a.txt")->facts, before);

  // Rewritten in place at once, to the same size: size and identity stay,
  // the times may too; the listing is taken anew all the same.
  dir.Write("a.txt", "grape");
  const platform::DirEntry* rewritten = Find(listing.Current(), "a.txt");
  ASSERT_NE(rewritten, nullptr);
  EXPECT_EQ(rewritten->facts.identity, before.identity);
  EXPECT_EQ(rewritten->facts.size, 5);
  EXPECT_GE(rewritten->facts.modifiedNs, before.modifiedNs);

  // Grown, added, renamed, removed.
  dir.Write("a.txt", "grapefruit");
  EXPECT_EQ(Find(listing.Current(), "a.txt")->facts.size, 10);
  dir.Write("c.txt", "cherry");
  EXPECT_NE(Find(listing.Current(), "c.txt"), nullptr);
  std::filesystem::rename(NativePath(dir.In("c.txt")), NativePath(dir.In("d.txt")));
  EXPECT_EQ(Find(listing.Current(), "c.txt"), nullptr);
  EXPECT_NE(Find(listing.Current(), "d.txt"), nullptr);
  std::filesystem::remove(NativePath(dir.In("b.txt")));
  EXPECT_EQ(Find(listing.Current(), "b.txt"), nullptr);
  EXPECT_EQ(listing.Current().size(), 2u);
}

// A file replaced by another under its name (as editors save) is another
// file, whatever its size and times.
TEST(FolderListing, AReplacedFileHasOtherFacts) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  dir.Write("a.txt", "apple");
  platform::FolderListing listing(dir.Path());
  const platform::FileFacts before = Find(listing.Current(), "a.txt")->facts;
  dir.Write("new.txt", "apple");
  std::filesystem::rename(NativePath(dir.In("new.txt")), NativePath(dir.In("a.txt")));
  EXPECT_NE(Find(listing.Current(), "a.txt")->facts, before);
}

#ifndef _WIN32
// A file reached through a link changes where no watch on the folder
// hears it: its facts are taken on every call.
TEST(FolderListing, FilesReachedThroughLinksAreLookedAtEachTime) {
  TempDir dir;
  TempDir elsewhere;
  ASSERT_FALSE(dir.Path().empty());
  ASSERT_FALSE(elsewhere.Path().empty());
  elsewhere.Write("target.txt", "apple");
  std::filesystem::create_symlink(elsewhere.In("target.txt"), dir.In("link.txt"));
  platform::FolderListing listing(dir.Path());
  const platform::DirEntry* link = Find(listing.Current(), "link.txt");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->shared);
  EXPECT_EQ(link->facts.size, 5);
  elsewhere.Write("target.txt", "apple pie");
  EXPECT_EQ(Find(listing.Current(), "link.txt")->facts.size, 9);
}
#endif

}  // namespace
