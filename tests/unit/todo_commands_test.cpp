// The ToDo commands: adding, moving, editing and deleting entries, the
// refused values, and the icon import.
#include <gtest/gtest.h>

#include <regex>

#include "support/portal_folder.h"
#include "server/todo/todo_store.h"
#include "server/core/command_error.h"
#include "server/core/icon_list.h"
#include "server/core/make_hash.h"
#include "server/todo/todo_system.h"

namespace {

class ToDoCommandsTest : public qbtest::PortalFolderTest {
 protected:
  void SetUp() override {
    qbtest::PortalFolderTest::SetUp();
    portal.Write("QuintabelleData/ToDo.log",
                 "1\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nfirst\r\n<--EOM-->\r\n"
                 "2\r\nd2\r\nstar.gif\r\n000000\r\nWRITE2\r\nsecond\r\n<--EOM-->\r\n"
                 "2\r\nd3\r\n\r\n000000\r\nWRITE1\r\nthird\r\n<--EOM-->\r\n");
    todo.Load();
  }
  int Run(const std::string& params) {
    request.SetFilePath("index.html");
    return todo.HandleRequest(params, request);
  }
  std::string Comments() const {
    std::string out;
    for (const ToDoEntry& e : todo.Entries()) out += e.comment + "|";
    return out;
  }

  ToDoSystem todo;
  RequestInfo request;
};

TEST_F(ToDoCommandsTest, RegistPutsTheDecodedEntryOnTop) {
  ASSERT_EQ(Run("system=ToDo&mode=regist&table=WRITE1&comment=%93%FA%96%7B+a%0D%0Ab&color=%2377CCFF&icon=a%20b.gif"), 1);
  ASSERT_EQ(todo.Entries().size(), 4u);
  const ToDoEntry& e = todo.Entries()[0];
  EXPECT_EQ(e.comment, "日本 a\r\nb");
  EXPECT_EQ(e.color, "77CCFF");
  EXPECT_EQ(e.table, "WRITE1");
  EXPECT_EQ(e.icon, "a%20b.gif");  // stored as posted
  EXPECT_TRUE(std::regex_match(e.date, std::regex(R"(\d\d/\d\d/\d\d\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\) \d\d:\d\d:\d\d)")))
      << e.date;
  EXPECT_EQ(e.hash, MakeHash(e.date));
  // Without an icon field the entry has none.
  ASSERT_EQ(Run("system=ToDo&mode=regist&table=WRITE2&comment=x&color=%23DF0000"), 1);
  EXPECT_EQ(todo.Entries()[0].icon, "");
  // An empty comment, or one of blanks and line breaks only, would show
  // only its colour: refused, nothing added.
  for (const char* comment : {"", "+", "%0D%0A+%0D%0A", "%81%40"}) {
    EXPECT_EQ(Run(std::string("system=ToDo&mode=regist&table=WRITE2&comment=") + comment + "&color=%23DF0000"), 0);
    EXPECT_EQ(todo.Entries().size(), 5u) << comment;
    EXPECT_EQ(request.error.status, kRefusedStatus);
    request.error = {};
  }
  // A long line gets its forced breaks on the way in.
  ASSERT_EQ(Run("mode=regist&table=WRITE1&comment=" + std::string(2500, 'a') + "&color=%23000000"), 1);
  std::string a1001(1001, 'a');
  EXPECT_EQ(todo.Entries()[0].comment, a1001 + "\r\n" + a1001 + "\r\n" + std::string(498, 'a'));
}

TEST_F(ToDoCommandsTest, RefusedCommandsChangeNothing) {
  const std::string before = Comments();
  const std::string hash12 = "123456789012";
  const char* refused[] = {
      "system=ToDo",                                                 // no mode
      "system=ToDo&mode=",                                           // empty mode
      "system=ToDo&mode=regist&table=WRITE1&comment=x&color=",      // empty colour
      "system=ToDo&mode=regist&comment=x&color=%23000000",           // no table
      "system=ToDo&mode=regist&table=WRITE1&color=%23000000",        // no comment
      "mode=age&hash=9", "mode=sage", "mode=del&hash=", "mode=rewrite&hash=9&comment=x&color=%23000000",
      "mode=rewrite&hash=1&comment=x&color=",                        // rewrite without colour
      "mode=rewrite&hash=1&color=%23000000",                         // rewrite without comment
  };
  for (const char* params : refused) EXPECT_EQ(Run(params), 0) << params;
  EXPECT_EQ(Comments(), before);
  // Values over their limits are refused, not cut.
  const std::string longRefused[] = {
      "mode=" + std::string(16, 'x'),
      "mode=del&hash=" + hash12,
      "mode=regist&table=WRITE1&comment=x&color=%23" + std::string(12, 'F'),
      "mode=regist&table=" + std::string(12, 'W') + "&comment=x&color=%23000000",
      "mode=regist&table=WRITE1&comment=x&color=%23000000&icon=" + std::string(256, 'i'),
      "mode=rewrite&hash=1&comment=x&color=%23000000&icon=" + std::string(256, 'i'),
      // A line end in a one-line field would split the stored record.
      "mode=regist&table=WRITE1\r\nX&comment=x&color=%23000000",
      "mode=regist&table=WRITE1&comment=x&color=%23000000&icon=a\nb",
  };
  for (const std::string& params : longRefused) EXPECT_EQ(Run(params), 0) << params.substr(0, 60);
  EXPECT_EQ(Comments(), before);
  // At their limits they pass.
  EXPECT_EQ(Run("mode=" + std::string(15, 'x')), 1);  // no such command: nothing done
  EXPECT_EQ(Run("mode=regist&table=" + std::string(11, 'W') + "&comment=x&color=%23" + std::string(11, 'F') +
                "&icon=" + std::string(255, 'i')),
            1);
  EXPECT_EQ(todo.Entries()[0].icon, std::string(255, 'i'));
  EXPECT_EQ(Run("mode=list"), 1);
}

// A browser sends the text before the colour and the icon: a word of the
// text that is also a field's name must not stand in for that field.
TEST_F(ToDoCommandsTest, WordsOfTheTextNeverStandInForFields) {
  const struct {
    std::string params;
    const char* comment;
    const char* color;
    const char* icon;
  } cases[] = {
      {"mode=regist&table=WRITE1&comment=new+icons+for+the+site&color=%2377CCFF&icon=star.png",
       "new icons for the site", "77CCFF", "star.png"},
      {"mode=regist&table=WRITE1&comment=color+of+the+walls&color=%2377CCFF&icon=", "color of the walls", "77CCFF",
       ""},
      {"mode=regist&table=WRITE1&comment=colorful+balloons+for+the+party&color=%23000000&icon=",
       "colorful balloons for the party", "000000", ""},
      {"mode=regist&table=WRITE1&comment=the+table%2C+hash+and+mode+of+a+comment&color=%23000000&icon=",
       "the table, hash and mode of a comment", "000000", ""},
      {"mode=rewrite&hash=1&comment=my+icon+set&color=%23DF0000&icon=star.gif", "my icon set", "DF0000",
       "star.gif"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.params), 1) << c.params;
    EXPECT_EQ(request.error.status, 0) << c.params;
    // A new entry goes on top; the rewritten one is the entry "1".
    const ToDoEntry* e = &todo.Entries()[0];
    for (const ToDoEntry& entry : todo.Entries())
      if (c.params.starts_with("mode=rewrite") && entry.hash == "1") e = &entry;
    EXPECT_EQ(e->comment, c.comment) << c.params;
    EXPECT_EQ(e->color, c.color) << c.params;
    EXPECT_EQ(e->icon, c.icon) << c.params;
  }
  // Nor does the end of another name: "xmode" is no "mode".
  const std::string before = Comments();
  EXPECT_EQ(Run("system=ToDo&xmode=del&hash=1"), 0);
  EXPECT_EQ(Comments(), before);
}

TEST_F(ToDoCommandsTest, MovesStopAtTheEndsAndDuplicatesOfAnOldStoreAreToldApart) {
  // The store holds "2" twice: the lower entry got the next free value.
  EXPECT_EQ(todo.Entries()[1].hash, "2");
  EXPECT_EQ(todo.Entries()[2].hash, "00000003");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=age&hash=1"), 1);
  EXPECT_EQ(Comments(), "first|second|third|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=sage&hash=2"), 1);
  EXPECT_EQ(Comments(), "first|third|second|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=sage&hash=2"), 1);  // the bottom entry stays
  EXPECT_EQ(Comments(), "first|third|second|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=age&hash=00000003"), 1);
  EXPECT_EQ(Comments(), "third|first|second|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=age&hash=00000003"), 1);  // the top entry stays
  EXPECT_EQ(Comments(), "third|first|second|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=del&hash=2"), 1);
  EXPECT_EQ(Comments(), "third|first|");
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=del&hash=2"), 0);
  EXPECT_EQ(Run("/index.html?system=ToDo&mode=del&hash=00000003"), 1);
  EXPECT_EQ(Comments(), "first|");
}

// Two entries made within one second: each link acts on its own entry.
TEST_F(ToDoCommandsTest, EntriesMadeInOneSecondGetTheirOwnIdentifiers) {
  std::vector<std::string> hashes;
  for (const char* text : {"FIRST", "SECOND", "THIRD"}) {
    ASSERT_EQ(Run(std::string("mode=regist&table=WRITE1&comment=") + text + "&color=%23000000"), 1);
    hashes.push_back(todo.Entries()[0].hash);
  }
  EXPECT_NE(hashes[0], hashes[1]);
  EXPECT_NE(hashes[1], hashes[2]);
  EXPECT_NE(hashes[0], hashes[2]);
  for (const std::string& hash : hashes) EXPECT_EQ(hash.size(), 8u);
  EXPECT_EQ(Run("mode=del&hash=" + hashes[0]), 1);
  EXPECT_EQ(Comments(), "THIRD|SECOND|first|second|third|");
}

// A command whose store cannot be written is undone and fails.
TEST_F(ToDoCommandsTest, CommandsWhoseSaveFailsAreUndone) {
  // The data folder goes away and a file stands in its place: nothing
  // can be written in it.
  ASSERT_TRUE(platform::RenameFile("QuintabelleData", "away"));
  portal.Write("QuintabelleData", "not a folder");
  const std::string before = Comments();
  const std::string changing[] = {
      "mode=regist&table=WRITE1&comment=new&color=%23000000",
      "mode=sage&hash=1",
      "mode=age&hash=2",
      "mode=del&hash=1",
      "mode=rewrite&hash=1&comment=changed&color=%23000000",
  };
  for (const std::string& params : changing) {
    EXPECT_EQ(Run(params), 0) << params;
    EXPECT_EQ(Comments(), before) << params;
  }
  EXPECT_EQ(todo.Entries()[0].color, "FFFFFF");
  // Commands that change nothing need no write and still succeed.
  EXPECT_EQ(Run("mode=age&hash=1"), 1);
  EXPECT_EQ(Run("mode=list"), 1);
  EXPECT_EQ(portal.Read("away/ToDo.log").find("new"), std::string::npos);
}

TEST_F(ToDoCommandsTest, RewriteKeepsIdentityPaletteAndPlace) {
  ASSERT_EQ(Run("system=ToDo&mode=rewrite&hash=2&date=xx&comment=new+text&color=%23FF8040&icon=a.gif"), 1);
  const ToDoEntry& e = todo.Entries()[1];
  EXPECT_EQ(e.hash, "2");
  EXPECT_EQ(e.date, "d2");
  EXPECT_EQ(e.table, "WRITE2");
  EXPECT_EQ(e.comment, "new text");
  EXPECT_EQ(e.color, "FF8040");
  EXPECT_EQ(e.icon, "a.gif");
  ASSERT_EQ(Run("system=ToDo&mode=rewrite&hash=2&comment=again&color=%23000000"), 1);
  EXPECT_EQ(todo.Entries()[1].icon, "");
  EXPECT_EQ(Comments(), "first|again|third|");
}

TEST_F(ToDoCommandsTest, EndMarkInACommentKeepsTheStoreWhole) {
  ASSERT_EQ(Run("mode=regist&table=WRITE1&comment=a%0D%0A%3C--EOM--%3E%0D%0Ab&color=%23000000"), 1);
  ASSERT_EQ(Run("mode=rewrite&hash=1&comment=%3C--EOM--%3E&color=%23000000"), 1);
  todo.Save();
  ToDoSystem reloaded;
  reloaded.Load();
  ASSERT_EQ(reloaded.Entries().size(), 4u);
  EXPECT_EQ(reloaded.Entries()[0].comment, "a\r\n<--EOM--> \r\nb");
  EXPECT_EQ(reloaded.Entries()[1].comment, "<--EOM--> ");
  EXPECT_EQ(reloaded.Entries()[3].comment, "third");
  EXPECT_EQ(FormatToDoStore(reloaded.Entries()), FormatToDoStore(todo.Entries()));
}

// The add-icon form uploads the file; the command stores the upload.
class IconAddTest : public ToDoCommandsTest {
 protected:
  int Upload(const std::string& fileName, const std::string& content) {
    request = RequestInfo();
    request.method = "POST";
    request.uploads = {{"path", fileName, content}};
    return Run("system=ToDo&mode=IconAdd");
  }
  const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "IHDR";
};

TEST_F(IconAddTest, AnUploadedImageIsStoredUnderItsBaseName) {
  EXPECT_EQ(Upload("pic.png", kPng), 1);
  EXPECT_EQ(Upload("C:\\Users\\me\\\x95\x5C.gif", "GIF89a"), 1);  // 表: its second byte is "\"
  EXPECT_EQ(Upload("/home/me/x.ico", std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0')), 1);
  EXPECT_EQ(Upload("pic.png", kPng + "new"), 1);  // the same name replaces the icon
  EXPECT_EQ(request.error.status, 0);
  EXPECT_EQ(portal.Read("QuintabelleData/Icon/pic.png"), kPng + "new");
  std::string gif;  // the name is UTF-8 on disk
  EXPECT_TRUE(platform::ReadWholeFile("QuintabelleData/Icon/\x95\x5C.gif", gif));
  EXPECT_EQ(gif, "GIF89a");
  EXPECT_EQ(ListIcons(), (std::vector<std::string>{"pic.png", "x.ico", "\x95\x5C.gif"}));
}

TEST_F(IconAddTest, OnlyImagesOfAtMostOneMebibyteWithAListedNameAreStored) {
  const struct {
    std::string fileName;
    std::string content;
  } refused[] = {
      {"", ""},                                            // no file chosen
      {"sub/", kPng},                                      // no name left
      {".hidden.png", kPng},                               // would never be listed
      {"a\x01.png", kPng},                                 // a control byte
      {std::string(128, 'n'), kPng},                       // over 127 bytes
      {std::string(86, '\xB1') + ".png", kPng},           // half-width kana: 262 bytes on disk
      {"text.png", "just text"},                           // not an image
      {"big.png", kPng + std::string(1024 * 1024, 'x')},  // over 1 MiB
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Upload(c.fileName, c.content), 0) << c.fileName;
    EXPECT_EQ(request.error.status, 400) << c.fileName;
  }
  // No upload at all: the old form sent a path, which is never opened.
  portal.Write("pic.png", kPng);
  request = RequestInfo();
  request.method = "POST";
  EXPECT_EQ(Run("system=ToDo&mode=IconAdd&path=pic.png"), 0);
  EXPECT_EQ(request.error.status, 400);
  EXPECT_TRUE(ListIcons().empty());

  EXPECT_EQ(Upload("max.png", kPng + std::string(1024 * 1024 - kPng.size(), 'x')), 1);
  // A folder of that name in the icon folder cannot be replaced: the store failed.
  platform::MakeDirectory("QuintabelleData/Icon/dir.png");
  EXPECT_EQ(Upload("dir.png", kPng), 0);
  EXPECT_EQ(request.error.status, 500);
}

}  // namespace
