// The ToDo store file: records, round trips, damaged files, and the
// identifier function.
#include "server/todo/todo_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/named_pipe.h"
#include "support/portal_folder.h"
#include "server/core/make_hash.h"
#include "server/todo/todo_identifiers.h"
#include "server/core/page_path.h"
#include "server/todo/todo_system.h"

namespace {

TEST(MakeHash, SumsBytesTimesFourthPowerOfTheirPosition) {
  const struct {
    std::string text;
    std::string hash;
  } cases[] = {
      {"abc", "00001682"},
      {"24/01/05(Fri) 12:34:56", "49774252"},
      {"", "00000000"},
      {"x", "00000000"},  // the first byte never counts
      // Bytes above 127 count negative; a negative remainder is printed
      // as the unsigned number of its bits.
      {"a\xFF", "4294967295"},
      {"\x82\xA0\x82\xA2", "4294957570"},
      {std::string(300, 'z'), "95716540"},  // the sum wraps at 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(MakeHash(c.text), c.hash) << c.text.size();
}

ToDoEntry Entry(std::string hash, std::string icon, std::string color, std::string table,
                std::string date, std::string comment) {
  ToDoEntry e;
  e.hash = std::move(hash);
  e.icon = std::move(icon);
  e.color = std::move(color);
  e.table = std::move(table);
  e.date = std::move(date);
  e.comment = std::move(comment);
  return e;
}

void ExpectSame(const std::vector<ToDoEntry>& a, const std::vector<ToDoEntry>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].hash, b[i].hash) << i;
    EXPECT_EQ(a[i].icon, b[i].icon) << i;
    EXPECT_EQ(a[i].color, b[i].color) << i;
    EXPECT_EQ(a[i].table, b[i].table) << i;
    EXPECT_EQ(a[i].date, b[i].date) << i;
    EXPECT_EQ(a[i].comment, b[i].comment) << i;
  }
}

TEST(ToDoStore, WritesFieldsInFileOrderAndReadsThemBack) {
  std::vector<ToDoEntry> list = {
      Entry("49774252", "", "77CCFF", "WRITE1", "24/01/05(Fri) 12:34:56", "Milk\r\nEggs"),
      Entry("49774252", "star.gif", "DF0000", "WRITE2", "24/01/05(Fri) 12:34:56", ""),
      Entry("11111111", "a%20b.png", "000000", "WRITE1", "24/02/01(Thu) 08:00:00", "買い物\r\n"),
  };
  std::string text = FormatToDoStore(list);
  EXPECT_EQ(text,
            "49774252\r\n24/01/05(Fri) 12:34:56\r\n\r\n77CCFF\r\nWRITE1\r\nMilk\r\nEggs\r\n<--EOM-->\r\n"
            "49774252\r\n24/01/05(Fri) 12:34:56\r\nstar.gif\r\nDF0000\r\nWRITE2\r\n\r\n<--EOM-->\r\n"
            "11111111\r\n24/02/01(Thu) 08:00:00\r\na%20b.png\r\n000000\r\nWRITE1\r\n買い物\r\n\r\n<--EOM-->\r\n");
  // Empty comment, comment ending in CR LF, repeated hash: all come back,
  // and the loaded list writes the same bytes.
  std::vector<ToDoEntry> loaded = ParseToDoStore(text);
  ExpectSame(loaded, list);
  EXPECT_EQ(FormatToDoStore(loaded), text);
  EXPECT_EQ(FormatToDoStore({}), "");
}

TEST(ToDoStore, ReadsWhatIsCompleteOfDamagedFiles) {
  const std::string one = "1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\nc\r\n<--EOM-->\r\n";
  const struct {
    std::string text;
    size_t count;
    std::string lastComment;
  } cases[] = {
      {"", 0, ""},
      {"\r\n", 0, ""},
      // The end mark right after the table line: an empty comment.
      {"1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\n<--EOM-->\r\n", 1, ""},
      // Plain LF line ends, and a last line without any.
      {"1\nd\n\nFFFFFF\nWRITE1\na\nb\n<--EOM-->", 1, "a\r\nb"},
      // Cut short before the end mark, or within the fields: dropped.
      {one + "2\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\nhalf a comm", 1, "c"},
      {one + "2\r\nd\r\n", 1, "c"},
      {one + "2", 1, "c"},
      // A lone CR inside a line is part of the text.
      {"1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\na\rb\r\n<--EOM-->\r\n", 1, "a\rb"},
      // Lines longer than 2047 bytes come in pieces; 2047 bytes is one line.
      {"1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\n" + std::string(2047, 'x') + "\r\n<--EOM-->\r\n", 1,
       std::string(2047, 'x')},
      {"1\r\nd\r\n\r\nFFFFFF\r\nWRITE1\r\n" + std::string(5000, 'x') + "\r\n<--EOM-->\r\n", 1,
       std::string(2047, 'x') + "\r\n" + std::string(2047, 'x') + "\r\n" + std::string(906, 'x')},
  };
  for (const auto& c : cases) {
    std::vector<ToDoEntry> loaded = ParseToDoStore(c.text);
    ASSERT_EQ(loaded.size(), c.count) << c.text.substr(0, 60);
    if (c.count > 0) {
      EXPECT_EQ(loaded.back().comment, c.lastComment) << c.text.substr(0, 60);
    }
  }
}

class ToDoStoreFileTest : public qbtest::PortalFolderTest {};

TEST_F(ToDoStoreFileTest, MissingStoreIsCreatedEmpty) {
  ToDoSystem todo;
  todo.Load();
  EXPECT_TRUE(todo.Entries().empty());
  EXPECT_TRUE(portal.Has("QuintabelleData/ToDo.log"));
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), "");
  std::string out;
  todo.WriteListBlock1(out, "index.html", IconFolderLink("index.html"));
  todo.WriteListBlock2(out, "index.html");
  EXPECT_EQ(out, "");
}

TEST_F(ToDoStoreFileTest, LoadThenSaveKeepsTheBytes) {
  const std::string text =
      "5\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nfirst\r\n<--EOM-->\r\n"
      "6\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nsecond\r\n<--EOM-->\r\n"
      "7\r\nd3\r\n\r\nFFFFFF\r\nWRITE1\r\n\r\n<--EOM-->\r\n";
  portal.Write("QuintabelleData/ToDo.log", text);
  ToDoSystem todo;
  todo.Load();
  ASSERT_EQ(todo.Entries().size(), 3u);
  EXPECT_EQ(todo.FindEntry("5"), 0);
  EXPECT_EQ(todo.FindEntry("7"), 2);
  EXPECT_EQ(todo.FindEntry("8"), -1);
  EXPECT_EQ(todo.FindEntry(""), -1);
  portal.Write("QuintabelleData/ToDo.log", "");
  EXPECT_TRUE(todo.Save());
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), text);
}

// A store written before identifiers were unique may repeat one: the
// upper entry keeps it, each later one takes the next value that no entry
// holds, the same at every load.
TEST(ToDoIdentifiers, RepeatedIdentifiersOfAStoreAreMadeUnique) {
  const struct {
    std::vector<std::string> stored;
    std::vector<std::string> loaded;
  } cases[] = {
      {{"5", "6", "7"}, {"5", "6", "7"}},
      {{"5", "5", "7"}, {"5", "00000006", "7"}},
      {{"1", "1", "1"}, {"1", "00000002", "00000003"}},
      {{"49774252", "49774252", "49774253"}, {"49774252", "49774254", "49774253"}},
      {{"00000002", "1", "1"}, {"00000002", "1", "00000003"}},
      {{"99999999", "99999999"}, {"99999999", "00000000"}},
      {{"abc", "abc"}, {"abc", "00000001"}},
      {{"", ""}, {"", "00000001"}},
  };
  for (const auto& c : cases) {
    std::vector<ToDoEntry> entries;
    for (const std::string& hash : c.stored) entries.push_back(ToDoEntry{hash, "", "FFFFFF", "WRITE1", "d", "c"});
    MakeHashesUnique(entries);
    std::vector<std::string> loaded;
    for (const ToDoEntry& e : entries) loaded.push_back(e.hash);
    EXPECT_EQ(loaded, c.loaded) << c.stored[0];
  }
  EXPECT_EQ(NextHash("49774252"), "49774253");
  EXPECT_EQ(NextHash("99999999"), "00000000");
  EXPECT_EQ(NextHash("4294967295"), "94967296");  // a longer hash counts modulo 10^8
}

TEST_F(ToDoStoreFileTest, StoreWithRepeatedIdentifiersLoadsAndSavesThemUnique) {
  portal.Write("QuintabelleData/ToDo.log",
               "5\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nfirst\r\n<--EOM-->\r\n"
               "5\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nsecond\r\n<--EOM-->\r\n");
  ToDoSystem todo;
  todo.Load();
  ASSERT_EQ(todo.Entries().size(), 2u);
  EXPECT_EQ(todo.FindEntry("5"), 0);
  EXPECT_EQ(todo.FindEntry("00000006"), 1);
  EXPECT_TRUE(todo.Save());
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"),
            "5\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nfirst\r\n<--EOM-->\r\n"
            "00000006\r\nd2\r\n\r\nFFFFFF\r\nWRITE1\r\nsecond\r\n<--EOM-->\r\n");
}

TEST_F(ToDoStoreFileTest, StoreThatCannotBeReadIsNeitherLoadedNorReplaced) {
  // Something where the store should be that exists but reads as no file
  // (a pipe would block a plain reader); a save would replace it.
  ASSERT_TRUE(qbtest::MakeNamedPipe("QuintabelleData/ToDo.log"));
  ToDoSystem todo;
  todo.Load();
  EXPECT_TRUE(todo.Entries().empty());
  EXPECT_FALSE(todo.Save());
  EXPECT_FALSE(platform::IsRegularFile("QuintabelleData/ToDo.log"));
  EXPECT_TRUE(platform::Exists("QuintabelleData/ToDo.log"));
}

}  // namespace
