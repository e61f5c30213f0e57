// What the search keeps between searches: the folded forms of files' texts,
// used only while the file's facts vouch for them, and no larger than the
// files.
#include <string>

#include <gtest/gtest.h>

#include "server/search/text_index.h"

namespace {

using search::KeptFile;
using search::SearchText;
using search::TextIndex;
using search::TextKind;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kNow = 1'800'000'000 * kSecond;

platform::FileFacts FactsChangedAt(int64_t changedNs, int64_t size = 5) {
  platform::FileFacts facts;
  facts.identity = platform::FileIdentity{1, 42, true};
  facts.size = size;
  facts.modifiedNs = changedNs;
  facts.changedNs = changedNs;
  return facts;
}

void Keep(TextIndex& index, const std::string& file, const platform::FileFacts& facts, const std::string& text) {
  index.StartFile(file, facts);
  SearchText kept;
  kept.kind = TextKind::kMemo;
  kept.file = file;
  kept.key = "a.txt";
  kept.text = text;
  std::string scratch;
  index.AddText(kept, scratch);
}

// Facts vouch for a file only when it had not changed for a while when it
// was read: a second change within the file system's time step can leave
// them the same.
TEST(TextIndex, KeptTextsAreUsedOnlyWhileTheFactsVouchForThem) {
  struct Case {
    const char* what;
    int64_t changedBeforeRead;
    bool sameFacts;
    bool used;
  };
  const Case cases[] = {
      {"settled, unchanged", 10 * kSecond, true, true},
      {"settled, changed since", 10 * kSecond, false, false},
      {"changed just before it was read", kSecond, true, false},
      {"changed in the same moment", 0, true, false},
      {"changed after it was read (clock set back)", -kSecond, true, false},
  };
  for (const Case& c : cases) {
    TextIndex index;
    index.Begin(kNow);
    platform::FileFacts facts = FactsChangedAt(kNow - c.changedBeforeRead);
    Keep(index, "Ma.txt", facts, "apple");
    index.Sweep();
    index.Begin(kNow + 60 * kSecond);
    platform::FileFacts now = facts;
    if (!c.sameFacts) now.modifiedNs += 1;
    const KeptFile* kept = index.Current("Ma.txt", now);
    EXPECT_EQ(kept != nullptr, c.used) << c.what;
    if (kept != nullptr) {
      EXPECT_EQ(kept->key, "a.txt") << c.what;
    }
  }
}

TEST(TextIndex, FilesOfUnknownIdentityAreNeverKeptAndGoneFilesAreDropped) {
  TextIndex index;
  index.Begin(kNow);
  platform::FileFacts unknown = FactsChangedAt(kNow - 10 * kSecond);
  unknown.identity = platform::FileIdentity{};
  Keep(index, "Ma.txt", unknown, "apple");
  Keep(index, "Mb.txt", FactsChangedAt(kNow - 10 * kSecond), "berry");
  index.Sweep();
  EXPECT_EQ(index.Current("Ma.txt", unknown), nullptr);
  index.Begin(kNow);
  // Only b was asked for in this round: a goes at the sweep.
  EXPECT_NE(index.Current("Mb.txt", FactsChangedAt(kNow - 10 * kSecond)), nullptr);
  index.Sweep();
  EXPECT_EQ(index.Size(), 1u);
  index.Sweep();
  EXPECT_EQ(index.Size(), 0u);
}

// The first search keeps its texts in one block; texts read again later
// are kept apart, and once much of the block is dead the live texts move
// out of it: every kept text reads as it was folded throughout.
TEST(TextIndex, TextsStayWholeWhenTheFirstSearchsBlockEmpties) {
  TextIndex index;
  index.Begin(kNow);
  index.Expect(8 * 16);
  const platform::FileFacts old = FactsChangedAt(kNow - 10 * kSecond);
  for (int i = 0; i < 8; ++i) Keep(index, "M" + std::to_string(i), old, "text number " + std::to_string(i));
  index.Sweep();
  auto check = [&](int changed) {
    for (int i = 0; i < 8; ++i) {
      platform::FileFacts facts = old;
      if (i < changed) facts.size += 1;
      const KeptFile* kept = index.Current("M" + std::to_string(i), facts);
      ASSERT_NE(kept, nullptr) << i;
      ASSERT_EQ(kept->texts.size(), 1u);
      std::string expected = (i < changed ? "new text " : "text number ") + std::to_string(i);
      EXPECT_EQ(kept->FoldedText(0), expected) << i;
    }
  };
  index.Begin(kNow);
  check(0);
  index.Sweep();
  for (int changed = 1; changed <= 3; ++changed) {
    index.Begin(kNow);
    for (int i = 0; i < 8; ++i) {
      platform::FileFacts facts = old;
      if (i < changed) facts.size += 1;
      if (index.Current("M" + std::to_string(i), facts) == nullptr)
        Keep(index, "M" + std::to_string(i), facts, "new text " + std::to_string(i));
    }
    index.Sweep();
    index.Begin(kNow);
    check(changed);
    index.Sweep();
  }
}

// What is kept of Japanese memos takes less than their files: the texts
// are kept folded only, in which the commonest characters take one byte.
TEST(TextIndex, KeepsLessThanTheFilesHold) {
  std::string memo;
  while (memo.size() < 4096) memo += "今日は朝から雨が降っていた。Project review の資料を確認した。\r\n";
  TextIndex index;
  index.Begin(kNow);
  for (int i = 0; i < 200; ++i) {
    std::string name = "メモ" + std::to_string(i) + ".txt";
    Keep(index, "M" + name, FactsChangedAt(kNow - 10 * kSecond, static_cast<int64_t>(memo.size())),
         name + "\r\n" + memo);
  }
  index.Sweep();
  EXPECT_EQ(index.FileBytes(), 200 * memo.size());
  EXPECT_LT(index.HeldBytes(), index.FileBytes());
}

}  // namespace
