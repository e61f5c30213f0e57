// The password store's plain text: exact bytes, round trips, damaged
// texts, the orders of folders and items, and what the format can hold.
#include "server/pass/pass_store.h"

#include <gtest/gtest.h>

namespace {

// The header line and folder mark every store text starts with, byte for byte; the header line is
// 34 bytes, which the "another header" case relies on when it keeps everything from the folder
// mark on.
const std::string kHead = "###Quintabelle PasswordMnager###\r\n[dir]\r\n";

// A folder with only its identifier and name set, and no items.
PassFolder Folder(std::string id, std::string name) {
  PassFolder f;
  f.id = std::move(id);
  f.name = std::move(name);
  return f;
}

// An item whose Dir names the folder it claims to belong to; ID, Password, Icon and URL stay
// empty.
PassItem Item(std::string hash, std::string dir, std::string name, std::string memo = "") {
  PassItem i;
  i.Hash = std::move(hash);
  i.Dir = std::move(dir);
  i.ItemName = std::move(name);
  i.Memo = std::move(memo);
  return i;
}

// Blanks after the end mark pad the text to a multiple of 8: an empty store is 48 bytes of header
// and marks plus the 9-byte end mark, 57, so 7 blanks make 64.
TEST(PassStoreText, EmptyAndNewStoresHaveTheirExactBytes) {
  EXPECT_EQ(FormatStoreText({}), kHead + "[itm]\r\n<--EOF-->" + std::string(7, ' '));
  EXPECT_EQ(FormatStoreText({}).size(), 64u);

  std::vector<PassFolder> fresh;
  fresh.push_back(Folder(kNewStoreFolderId, kNewStoreFolderName));
  std::string text = FormatStoreText(fresh);
  EXPECT_EQ(text, kHead + "00000000\r\n一般\r\n[itm]\r\n<--EOF-->" + std::string(7, ' '));
  // 73 bytes before the blanks, so 7 blanks make 80.
  EXPECT_EQ(text.size(), 73u + 7u);
}

// Padding is never zero: a text already a multiple of 8 gets a whole block of 8 blanks, giving
// between 1 and 8.
TEST(PassStoreText, ALengthAlreadyInWholeBlocksGetsEightBlanks) {
  // The 57 bytes of an empty store and a folder's 7 make 64.
  std::vector<PassFolder> folders;
  folders.push_back(Folder("1", "ab"));
  std::string text = FormatStoreText(folders);
  EXPECT_EQ(text.size(), 72u);
  EXPECT_EQ(text.substr(55), "<--EOF-->" + std::string(8, ' '));
}

// Items are written folder by folder in folder order, each as seven lines (hash, folder, name, ID,
// password, icon, URL), then the memo as is, directly followed by the record end; a folder with no
// items writes nothing in the item section.
TEST(PassStoreText, ItemsAreWrittenByFolderAndReadBackInBothOrders) {
  std::vector<PassFolder> folders;
  folders.push_back(Folder("00000000", "一般"));
  folders.push_back(Folder("22222222", "Empty"));
  folders.push_back(Folder("11111111", "Work"));
  PassItem full = Item("12121212", "11111111", "Bank", "line 1\r\n\r\nline 3\r\n");
  full.ID = "me";
  full.Password = "p&ss w0rd";
  full.Icon = "bank.gif";
  full.URL = "http://bank.example/";
  folders[2].items.push_back(full);
  folders[2].items.push_back(Item("34343434", "11111111", "Aardvark"));
  folders[0].items.push_back(Item("56565656", "00000000", "Mail"));

  std::string text = FormatStoreText(folders);
  EXPECT_EQ(text.substr(0, text.find("<--EOF-->")),
            kHead + "00000000\r\n一般\r\n22222222\r\nEmpty\r\n11111111\r\nWork\r\n[itm]\r\n"
                    "56565656\r\n00000000\r\nMail\r\n\r\n\r\n\r\n\r\n<--EOM-->\r\n"
                    "12121212\r\n11111111\r\nBank\r\nme\r\np&ss w0rd\r\nbank.gif\r\nhttp://bank.example/\r\n"
                    "line 1\r\n\r\nline 3\r\n<--EOM-->\r\n"
                    "34343434\r\n11111111\r\nAardvark\r\n\r\n\r\n\r\n\r\n<--EOM-->\r\n");

  // The leftover folder shows that a parse replaces what the vector held instead of adding to it.
  std::vector<PassFolder> loaded = {Folder("left", "over")};
  ASSERT_TRUE(ParseStoreText(text, loaded));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[1].name, "Empty");
  EXPECT_TRUE(loaded[1].items.empty());
  ASSERT_EQ(loaded[2].items.size(), 2u);
  const PassItem& back = loaded[2].items[0];
  EXPECT_EQ(back.Hash + "|" + back.Dir + "|" + back.ItemName + "|" + back.ID + "|" + back.Password + "|" +
                back.Icon + "|" + back.URL + "|" + back.Memo,
            "12121212|11111111|Bank|me|p&ss w0rd|bank.gif|http://bank.example/|line 1\r\n\r\nline 3\r\n");
  EXPECT_EQ(loaded[2].items[1].ItemName, "Aardvark");
  // A loaded folder starts collapsed.
  EXPECT_FALSE(loaded[2].expanded);
  // Formatting what was parsed gives back the same bytes.
  EXPECT_EQ(FormatStoreText(loaded), text);
}

TEST(PassStoreText, RefusesTextsThatAreNotAWholeStore) {
  // The memo has no line end before the record end, and it still parses.
  const std::string item = "1\r\n00000000\r\nName\r\n\r\n\r\n\r\n\r\nmemo<--EOM-->\r\n";
  const std::string good = kHead + "00000000\r\nA\r\n[itm]\r\n" + item + "<--EOF-->       ";
  std::vector<PassFolder> folders;
  ASSERT_TRUE(ParseStoreText(good, folders));
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"no end mark", good.substr(0, good.find("<--EOF-->"))},
      {"another header", "###Quintabelle PasswordManager###\r\n" + good.substr(34)},
      {"garbage before the header", "x" + good},
      {"no folder section", "###Quintabelle PasswordMnager###\r\n[dix]\r\n00000000\r\nA\r\n[itm]\r\n<--EOF-->"},
      {"a folder without its name", kHead + "00000000\r\n<--EOF-->"},
      {"no item section", kHead + "00000000\r\nA\r\n<--EOF-->"},
      {"an item cut short", kHead + "00000000\r\nA\r\n[itm]\r\n1\r\n00000000\r\nName\r\n<--EOF-->"},
      {"an item without its memo end", kHead + "00000000\r\nA\r\n[itm]\r\n1\r\n00000000\r\nN\r\n\r\n\r\n\r\n\r\nmemo<--EOF-->"},
      {"an item of no folder", kHead + "00000000\r\nA\r\n[itm]\r\n" + item +
                                   "2\r\n99999999\r\nName\r\n\r\n\r\n\r\n\r\n<--EOM-->\r\n<--EOF-->"},
      // Data after the end mark does not count, even a complete record.
      {"the record after the end mark", kHead + "00000000\r\nA\r\n[itm]\r\n1\r\n00000000\r\nN\r\n<--EOF-->\r\n\r\n\r\n\r\n<--EOM-->\r\n"},
  };
  // Each case starts from a leftover folder; only the refusal is checked here, not what a refused
  // parse leaves behind.
  for (const auto& c : cases) {
    folders = {Folder("left", "over")};
    EXPECT_FALSE(ParseStoreText(c.text, folders)) << c.why;
  }
}

// An insert goes before the first name that is greater when case is ignored, so an equal name
// lands after the ones already there.
TEST(PassStoreOrder, FoldersAndItemsGoBeforeTheFirstGreaterNameIgnoringCase) {
  std::vector<PassFolder> folders;
  for (const char* name : {"mail", "Bank", "apple", "Mail", "zoo", "一般"})
    InsertFolderByName(folders, Folder(name, name));
  std::string order;
  for (const PassFolder& f : folders) order += f.name + "|";
  // Equal names keep the order they came in; double-byte names sort by
  // their bytes, after every letter.
  EXPECT_EQ(order, "apple|Bank|mail|Mail|zoo|一般|");
  EXPECT_EQ(FindFolder(folders, "Mail"), &folders[3]);
  // The lookup is by identifier and matches case exactly.
  EXPECT_EQ(FindFolder(folders, "MAIL"), nullptr);

  PassFolder folder = Folder("77777777", "f");
  // Traced: b; A goes before b; a goes before b, after A; C goes last; B goes before C. Inserting
  // also rewrites each item's Dir to the folder's identifier, hence the 7 below.
  for (const char* name : {"b", "A", "a", "C", "B"}) InsertItemByName(folder, Item(name, "elsewhere", name));
  order.clear();
  for (const PassItem& i : folder.items) order += i.ItemName + i.Dir.substr(0, 1) + "|";
  EXPECT_EQ(order, "A7|a7|b7|B7|C7|");
}

TEST(PassStoreFormat, RefusesValuesThatWouldBreakTheText) {
  // A line field is at most 2047 bytes, with no CR, no LF and no end mark; the record end is
  // allowed there, because only a memo is closed by it.
  EXPECT_TRUE(IsStoreLine(""));
  EXPECT_TRUE(IsStoreLine(std::string(2047, 'x')));
  EXPECT_TRUE(IsStoreLine("<--EOM-->"));  // harmless in a line field
  // A memo may hold line ends, but not the record end or the end mark.
  EXPECT_TRUE(IsStoreMemo("a\r\nb\r\n"));
  EXPECT_TRUE(IsStoreMemo(std::string(2047, 'x')));
  for (const std::string& bad : {std::string(2048, 'x'), std::string("a\rb"), std::string("a\nb"),
                                std::string("x<--EOF-->")})
    EXPECT_FALSE(IsStoreLine(bad)) << bad.size();
  for (const std::string& bad : {std::string(2048, 'x'), std::string("a\r\n<--EOM-->\r\nb"),
                                std::string("a<--EOM-->"), std::string("<--EOF-->")})
    EXPECT_FALSE(IsStoreMemo(bad)) << bad.size();

  // The whole model is checked field by field, including that each item's Dir matches its folder
  // and that no folder name can be mistaken for the item mark.
  std::vector<PassFolder> folders = {Folder("1", "ok")};
  folders[0].items.push_back(Item("9", "1", "item", "memo"));
  EXPECT_TRUE(FitsStoreFormat(folders));
  const struct {
    const char* why;
    void (*spoil)(std::vector<PassFolder>&);
  } cases[] = {
      {"folder name with a line end", [](std::vector<PassFolder>& f) { f[0].name = "a\r\nb"; }},
      {"folder named like the item mark", [](std::vector<PassFolder>& f) { f[0].name = "[itm]"; }},
      {"item of another folder", [](std::vector<PassFolder>& f) { f[0].items[0].Dir = "2"; }},
      {"password with a line end", [](std::vector<PassFolder>& f) { f[0].items[0].Password = "a\nb"; }},
      {"URL with the end mark", [](std::vector<PassFolder>& f) { f[0].items[0].URL = "<--EOF-->"; }},
      {"memo with the record end", [](std::vector<PassFolder>& f) { f[0].items[0].Memo = "<--EOM-->\r\n"; }},
  };
  for (const auto& c : cases) {
    // Each case spoils a copy, so every case starts from the valid model.
    std::vector<PassFolder> copy = folders;
    c.spoil(copy);
    EXPECT_FALSE(FitsStoreFormat(copy)) << c.why;
  }
}

}  // namespace
