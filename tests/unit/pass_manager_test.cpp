// The password manager after login: the manager pages, the folder and item
// commands, the item pages and the clipboard copy, run through the module
// entry on a temporary portal folder at a fixed time.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "server/calendar/local_date.h"
#include "server/core/html_text.h"
#include "server/core/make_hash.h"
#include "server/pass/pass_system.h"
#include "support/generated_page.h"
#include "support/portal_folder.h"

namespace {

// The portal page that the generated pages copy their head from. Its first line is skipped, and
// its second and third lines become kHeadLines and kBodyTag.
const std::string kPortalPage =
    "<!--qb-->\n<html><head><title>P</title></head>\n<body class=\"x\">\n<pass_show>\n</body></html>\n";
const std::string kHeadLines = "<html><head><title>P</title></head>\r\n";
const std::string kBodyTag = "<body class=\"x\">\r\n";
// Every generated page starts with the head lines and body tag as CopyPageHead writes them, with
// CRLF line ends.
const std::string kHead = kHeadLines + kBodyTag;
const std::string kEnd = "</body></html>";
// The page a command gets when it fails without a refusal: head, one message, end.
const std::string kErrorPage = kHead + "\r\n<p>エラーが発生しました。</p>" + kEnd;
// The answer to a finished command. It has its own head rather than the portal's, and it sends the
// top frame back to ShowMgr, so a reload of the manager repeats no command.
const std::string kReloadPage =
    "\r\n<html><head>\r\n<script language=\"JavaScript\">\r\n<!--\r\nfunction wp()\r\n{\r\n"
    "window.open(\"./index.html?system=Pass&mode=ShowMgr\",\"_top\")\r\n}\r\n//-->\r\n"
    "</script>\r\n</head>\r\n<body onLoad=\"wp()\">\r\n</body></html>\r\n";
// The store file the tests compare, remove and expect to be rewritten.
const std::string kStore = "QuintabelleData/PasswordMgr.log";
const std::string kGeneral = "00000000";  // the folder of a new store
// The least the key derivation takes: the tests log in often.
constexpr StoreKdfParams kCheapKdf = {1, 8};

// The time the module sees through Clock. Tests move it by whole seconds to get distinct
// identifiers.
std::time_t now = 0;
std::time_t Clock() { return now; }

// 12:34:56 on Friday 5 January 2024, and the identifiers made then.
const std::time_t kMoment = *MakeLocalTime(2024, 1, 5, 12, 34, 56);
// The identifier of the first folder made at kMoment, hashed from the moment's time and date text.
const std::string kFolderId = MakeHash("12:34:5624/01/05(Fri)");
// The identifier of the first item made at kMoment. It hashes a different text of the same moment,
// so it differs from kFolderId.
const std::string kItemHash = MakeHash("5612:34:5624/01/(Fri5605");

// Reads an identifier as a decimal number and adds one, wrapping at eight digits and zero-padding.
// For example, "00000099" gives "00000100", and "99999999" gives (99999999 + 1) % 100000000 = 0,
// padded to "00000000".
std::string Next(const std::string& id) {
  std::string next = std::to_string((std::stoul(id) + 1) % 100000000);
  return std::string(8 - next.size(), '0') + next;
}

// An item with only its identifier, folder and name set; every other field stays empty.
PassItem Item(const std::string& hash, const std::string& dir, const std::string& name) {
  PassItem item;
  item.Hash = hash;
  item.Dir = dir;
  item.ItemName = name;
  return item;
}

class PassManagerTest : public qbtest::PortalFolderTest {
 protected:
  // Icons placed in the Icon folder appear in the Icon select of the item forms; "b&c.png" checks
  // the escaping there.
  void SetUp() override {
    portal.Write("index.html", kPortalPage);
    portal.Write("QuintabelleData/Icon/a.gif", "GIF");
    portal.Write("QuintabelleData/Icon/b&c.png", "PNG");
    now = kMoment;
    pass.Start("");
    // The clock is set after Start, and now already holds kMoment, so every identifier made in a
    // test comes from now.
    pass.clock = Clock;
    // Logged in to a new store.
    pass.storeKdf = kCheapKdf;
    // A digest of the password goes into rootDigest before LoadStore opens the store with the same
    // password. The session cookie then goes with every request that Run sends.
    ASSERT_TRUE(pass.makeDigest("qzv", pass.rootDigest));
    ASSERT_TRUE(pass.LoadStore("qzv"));
    ASSERT_TRUE(pass.StartSession());
    cookie = "acc=" + pass.TakeSessionCookie();
  }
  // A request as the dispatcher hands it over: the POST body, or the GET
  // target with its path. The generated page, if any, is left in page.
  int Run(const std::string& params, const std::string& method = "POST") {
    RequestInfo request;
    request.method = method;
    request.filePath = "index.html";
    request.cookie = cookie;
    // A GET carries the whole target, path included; a POST carries only the body.
    std::string text = method == "GET" ? "/index.html?" + params : params;
    // The module returns 1 when it answered with a page, the error page or a redirect, and 0 when
    // it refused with an error, as the failure tests check.
    int result = pass.HandleRequest(text, request);
    // Every result is copied out of the request so each test reads it after Run returns.
    page = qbtest::GeneratedPage(request);
    filePath = request.filePath;
    redirect = request.redirectToPage;
    error = request.error;
    pageSession = request.pageSession;
    return result;
  }
  int Get(const std::string& query) { return Run(query, "GET"); }
  // A page shown through GET must always be answered with 1.
  std::string Show(const std::string& mode) {
    EXPECT_EQ(Get("system=Pass&mode=" + mode), 1) << mode;
    return page;
  }
  // "id:name" of every folder, then "[hash:name]" of its items.
  std::string Model() {
    std::string text;
    for (const PassFolder& f : pass.folders) {
      text += f.id + ":" + f.name;
      for (const PassItem& i : f.items) text += "[" + i.Hash + ":" + i.ItemName + "]";
      text += "|";
    }
    return text;
  }
  // Runs a command that must succeed: a form with the reload page, a link
  // with the redirect to the address that gives it, so a reload repeats
  // nothing.
  void Command(const std::string& params, const std::string& method = "POST") {
    ASSERT_EQ(Run(params, method), 1) << params;
    // A GET command answers with a redirect to ReloadMgr and no page. ReloadMgr then gives the
    // reload page, so reloading the address after it repeats nothing.
    if (method == "GET") {
      ASSERT_TRUE(redirect) << params;
      ASSERT_EQ(filePath, "index.html?system=Pass&mode=ReloadMgr") << params;
      ASSERT_EQ(page, "") << params;
      ASSERT_EQ(Show("ReloadMgr"), kReloadPage);
    } else {
      // A POST command answers directly with the reload page, not a redirect.
      ASSERT_FALSE(redirect) << params;
      ASSERT_EQ(page, kReloadPage) << params;
    }
  }
  // The name is placed in the body as given, so callers pass it form-encoded.
  void AddFolder(const std::string& name) { Command("system=Pass&mode=CreateNewDir&newdir=" + name); }
  void AddItem(const std::string& name, const std::string& dir = kGeneral, const std::string& rest = "") {
    // Empty Memo and Icon fields are always sent, because a form without the memo field is
    // refused.
    Command("system=Pass&mode=CreateNewItem&ItemName=" + name + "&Dir=" + dir + rest + "&Memo=&Icon=");
  }

  PassSystem pass;
  std::string cookie;
  std::string page;
  std::string filePath;
  bool redirect = false;
  CommandError error;
  std::string pageSession;
};

// ---- Manager pages --------------------------------------------------------

TEST_F(PassManagerTest, TheFramesetStandsBetweenTheHeadAndTheBodyTag) {
  // The frameset stands between the head lines and the body tag, not after the whole head.
  EXPECT_EQ(Show("ShowMgr"),
            kHeadLines +
                "\r\n<frameset cols=\"25%,*\" frameborder=\"NO\" border=\"0\" framespacing=\"0\"> \r\n"
                "<frame name=\"dirFrame\" scrolling=\"auto\" noresize src=\"./index.html?system=Pass&mode=ShowDir\">\r\n"
                "<frame name=\"mainFrame\" src=\"./index.html?system=Pass&mode=ShowMain\">\r\n"
                "</frameset> \r\n" +
                kBodyTag + kEnd);
  // A page without a body tag has no head to copy.
  portal.Write("index.html", "<!--qb-->\n<html><head></head>\n");
  // With no body tag there is no head to copy, so nothing is answered.
  EXPECT_EQ(Get("system=Pass&mode=ShowMgr"), 0);
}

// The links and the list-toggling script that start every tree page.
const std::string kTreeStart =
    kHead +
    "\r\n<p>[<a href=\"./index.html?system=Pass&mode=ShowRootPassConfig\" target=\"mainFrame\">パスワード設定</a>]<br>\r\n"
      "[<a href=\"./index.html?system=Pass&mode=ShowCsv\" target=\"mainFrame\">CSV の書き出し・読み込み</a>]</p>\r\n"
    "<p>[<a href=\"./index.html?system=Pass&mode=ShowCreateNewDir\" target=\"mainFrame\">フォルダの新規作成</a>]<br>\r\n"
    "[<a href=\"./index.html?system=Pass&mode=ShowCreateNewItem\" target=\"mainFrame\">アイテムの新規作成</a>]</p>\r\n"
    "\r\n<script type=\"text/javascript\">\r\n<!--\r\nfunction linklist(id)\r\n{\r\n"
    "  if (document.getElementById) {\r\n"
    "      if (document.getElementById(id).style.display == \"block\") {\r\n"
    "        document.getElementById(id).style.display = \"none\";\r\n"
    "      } else {\r\n"
    "        document.getElementById(id).style.display = \"block\";\r\n"
    "      }\r\n"
    "  } else if (document.all) {\r\n"
    "     if (document.all(id).style.display == \"block\") {\r\n"
    "      document.all(id).style.display = \"none\";\r\n"
    "    } else {\r\n"
    "      document.all(id).style.display = \"block\";\r\n"
    "    }\r\n"
    "  } else if (document.layers) {\r\n"
    "    if (document.layers[id].display == \"block\") {\r\n"
    "      document.layers[id].display = \"none\";\r\n"
    "    } else {\r\n"
    "      document.layers[id].display = \"block\";\r\n"
    "    }\r\n"
    "  }\r\n}\r\n// -->\r\n</SCRIPT>\r\n";

// A folder with items opens its list in place, and its page on the right
// (where it can be renamed or deleted) through the link beside it; one
// without opens its page.
std::string TreeFolder(const std::string& id, const std::string& name, bool open, const std::string& items) {
  // page opens the folder's preview in the main frame.
  std::string page = "<a href=\"./index.html?system=Pass&mode=PreviewItems&dir=" + id + "\" target=\"mainFrame\">";
  // A folder with items uses its name link to toggle its list in place, and puts the page link
  // beside it as "[開く]".
  std::string link = items.empty() ? page : "<a href=\"javascript:linklist('link_" + id + "')\" target=\"_self\">";
  std::string beside = items.empty() ? "" : " " + page + "[開く]</a>";
  return "\r\n<p style=\"padding-top: 2px; padding-bottom: 2px;\">\r\n" + link + "□" + name + "</a>" + beside +
         "<br>\r\n<div ID=\"link_" + id + "\" style=\"display:" +
         (open ? "block" : "none") + ";\">\r\n" + items + "</div>\r\n</p>\r\n";
}

// An item links to its folder's preview, scrolled to the anchor named by the item's identifier.
std::string TreeItem(const std::string& dir, const std::string& hash, const std::string& name) {
  return "<a href=\"./index.html?system=Pass&mode=PreviewItems&dir=" + dir + "#" + hash +
         "\" target=\"mainFrame\"><span style=\"padding-left: 15px; font-size: smaller;\">" + name +
         "</span></a><br>\r\n";
}

// A new store holds only "一般", shown closed and with no items.
TEST_F(PassManagerTest, TheTreeOpensAChangedFolderOnceAndEscapesNames) {
  EXPECT_EQ(Show("ShowDir"), kTreeStart + TreeFolder(kGeneral, "一般", false, "") + kEnd);
  // The name decodes to "b<&>", and the tree shows it escaped.
  AddFolder("b%3C%26%3E");
  AddItem("x%22y");
  const std::string item = TreeItem(kGeneral, kItemHash, "x&quot;y");
  // The first tree after the new item shows "一般" open. The new folder sorts by name before "一般".
  EXPECT_EQ(Show("ShowDir"), kTreeStart + TreeFolder(kFolderId, "b&lt;&amp;&gt;", false, "") +
                                 TreeFolder(kGeneral, "一般", true, item) + kEnd);
  // The second tree shows "一般" closed again, since a changed folder opens only once.
  EXPECT_EQ(Show("ShowDir"), kTreeStart + TreeFolder(kFolderId, "b&lt;&amp;&gt;", false, "") +
                                 TreeFolder(kGeneral, "一般", false, item) + kEnd);
}

// The new-folder form, which posts its name to CreateNewDir.
const std::string kNewFolderPage =
    kHead +
    "\r\n<h2>[フォルダの新規作成]</h2>\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
    "<input type=hidden name=system value=\"Pass\">\r\n"
    "<input type=hidden name=mode value=\"CreateNewDir\">\r\n"
    "<table border=0 cellspacing=0><tr><td>\r\n"
    "<input type=text name=newdir size=20 class=\"input_form\">\r\n"
    "</td><td>\r\n"
    "<input type=submit value=\"作成\"  class=\"input_form\">\r\n"
    "</td></tr></table></form>\r\n" +
    kEnd;

// The password controls beside the password field (the show/hide switch
// and the generator) are all the item forms add to their fixed bytes.
const std::string kControlsStart = "\r\n<label><input type=\"checkbox\" id=\"pwShow\" checked ";
const std::string kControlsEnd = "</script>\r\n";

// Cuts the password controls out of an item form so it can be compared to fixed bytes. A missing
// block, or a control carrying a name, puts a marker text in front of the page so the comparison
// fails visibly.
std::string WithoutControls(const std::string& page) {
  size_t start = page.find(kControlsStart);
  // The search for the end starts at the start of the controls, so a script ending earlier in the
  // page is not taken as their end.
  size_t end = page.find(kControlsEnd, start == std::string::npos ? 0 : start);
  if (start == std::string::npos || end == std::string::npos) return "(no password controls) " + page;
  std::string controls = page.substr(start, end + kControlsEnd.size() - start);
  // Nothing of them is posted: no control has a name.
  if (controls.find(" name=") != std::string::npos) return "(a control has a name) " + page;
  return page.substr(0, start) + page.substr(end + kControlsEnd.size());
}

// The new-item form. The caller gives the folder options. The icon options follow the files in the
// Icon folder, escaped.
std::string NewItemPage(const std::string& folderOptions) {
  return kHead +
         "\r\n<h2>[アイテムの新規作成]</h2>\r\n<p>*は必須項目です。</p>\r\n"
         "<form method=\"POST\" action=\"./index.html\">\r\n"
         "<input type=hidden name=system value=\"Pass\">\r\n"
         "<input type=hidden name=mode value=\"CreateNewItem\">\r\n"
         "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">\r\n"
         "<tr><td align=\"right\">*アイテム名</td><td><input type=\"text\" size=20 name=\"ItemName\" "
         "class=\"input_form\"></td></tr>\r\n"
         "<tr><td align=\"right\">*フォルダ</td><td><select name=\"Dir\" class=\"input_form\">\r\n" +
         folderOptions +
         "</select></td></tr>\r\n"
         "<tr><td colspan=2><br></td></tr>\r\n"
         "<tr><td align=\"right\">ID</td><td><input type=\"text\" size=20 name=\"ID\" class=\"input_form\"></td></tr>\r\n"
         "<tr><td align=\"right\">Password</td><td><input type=\"text\" size=20 name=\"Password\" "
         "class=\"input_form\"></td></tr>\r\n"
         "<tr><td align=\"right\">URL</td><td><input type=\"text\" size=77 name=\"URL\" "
         "class=\"input_form\"></td></tr>\r\n"
         "<tr><td align=\"right\">Memo</td><td><textarea name=\"Memo\" wrap=\"soft\" cols=55 rows=8 "
         "class=\"input_form\">\r\n</textarea></td></tr>\r\n"
         "<tr><td align=\"right\">Icon</td><td><select name=\"Icon\" class=\"input_form\"><option value=\"\">なし\r\n"
         "<option value=\"a.gif\">a.gif\r\n"
         "<option value=\"b&amp;c.png\">b&amp;c.png\r\n"
         "</td></tr><tr><td align=\"center\" colspan=2><input type=submit value=\"作成\" class=\"input_form\">\r\n"
         "</table></form>\r\n" +
         kEnd;
}

TEST_F(PassManagerTest, TheMainFrameShowsTheFormJustUsedOnceOrTheItemJustChanged) {
  // With no form or item pending, the main frame holds only the head and end.
  EXPECT_EQ(Show("ShowMain"), kHead + kEnd);
  EXPECT_EQ(Show("ShowCreateNewDir"), kNewFolderPage);
  AddFolder("%22Q%22");
  // After a new folder the main frame shows the new-folder form once, ready for the next name;
  // then it is empty again.
  EXPECT_EQ(Show("ShowMain"), kNewFolderPage);
  EXPECT_EQ(Show("ShowMain"), kHead + kEnd);

  // The folder options are sorted by name, and the new folder's quotes are escaped.
  const std::string items = NewItemPage("<option value=\"" + kFolderId + "\">&quot;Q&quot;\r\n" +
                                        "<option value=\"00000000\">一般\r\n");
  EXPECT_EQ(WithoutControls(Show("ShowCreateNewItem")), items);
  // After a new item, an edit and a move the main frame shows the item in
  // its folder, scrolled to its anchor, once.
  const std::string frame = "<frame name=\"mainFrame\" src=\"./index.html?system=Pass&mode=ShowMain";
  AddItem("x");
  // The first manager page after a new item points the main frame at the item's anchor.
  EXPECT_NE(Show("ShowMgr").find(frame + "#" + kItemHash + "\">\r\n"), std::string::npos);
  const std::string inGeneral = Show("PreviewItems&dir=00000000");
  EXPECT_NE(inGeneral.find("<b>x</b>"), std::string::npos);
  // That first main frame is the preview of the item's folder.
  EXPECT_EQ(Show("ShowMain"), inGeneral);
  // The next manager page has no anchor, and the main frame empties after.
  EXPECT_NE(Show("ShowMgr").find(frame + "\">\r\n"), std::string::npos);
  EXPECT_EQ(Show("ShowMain"), kHead + kEnd);

  // The edit renames the item and moves it to the new folder in one POST.
  Command("system=Pass&mode=ItemEdit&Hash=" + kItemHash + "&OldDir=00000000&ItemName=y&Dir=" + kFolderId +
          "&Memo=&Icon=");
  const std::string inQ = Show("PreviewItems&dir=" + kFolderId);
  EXPECT_NE(inQ.find("<b>y</b>"), std::string::npos);
  EXPECT_EQ(Show("ShowMain"), inQ);
  Command("system=Pass&mode=ItemMove&item=" + kItemHash + "&dir=" + kFolderId + "&moveto=00000000", "GET");
  // After a move, the main frame shows the folder the item went to.
  EXPECT_EQ(Show("ShowMain"), Show("PreviewItems&dir=00000000"));
  EXPECT_EQ(Show("ShowMain"), kHead + kEnd);

  // Any other command leaves the main frame empty.
  AddFolder("y");
  EXPECT_EQ(Show("ShowMain"), kNewFolderPage);
  Command("system=Pass&mode=DelDir&dir=" + kFolderId, "GET");
  EXPECT_EQ(Show("ShowMain"), kHead + kEnd);
}

// The form's script disables the repeat field before submitting, so only newpass is posted.
TEST_F(PassManagerTest, TheRootPasswordPagePostsOnlyTheNewPassword) {
  EXPECT_EQ(Show("ShowRootPassConfig"),
            kHead +
                "<script type=\"text/javascript\">\r\n<!--\r\nfunction check(frm){\r\n"
                "\tpass1 = frm.newpass.value;\r\n"
                "\tpass2 = frm.newpassrewrite.value;\r\n"
                "\tif (pass1 == pass2){\r\n"
                "\t\tfrm.newpassrewrite.disabled = true;\r\n"
                "\t\tfrm.submit();\r\n"
                "\t}else{\r\n"
                "\t\talert(\"パスワードが一致していません。\");\r\n"
                "\t\tfrm.newpass.value = \"\";\r\n"
                "\t\tfrm.newpassrewrite.value = \"\";\r\n"
                "\t\tfrm.newpass.focus();\r\n"
                "\t}\r\n}\r\n// -->\r\n</script>\r\n"
                "\r\n<h2>[パスワードの設定]</h2>"
                "\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
                "<input type=hidden name=system value=\"Pass\">\r\n"
                "<input type=hidden name=mode value=\"RootPassConfig\">\r\n"
                "<table border=0 cellspacing=0>\r\n"
                "<tr><td><p>新しいパスワード:</p></td>\r\n"
                "<td><input type=password name=newpass size=20 class=\"input_form\"></td></tr>\r\n"
                "<tr><td><p>新しいパスワードを再入力:</p></td>\r\n"
                "<td><input type=password name=newpassrewrite size=20 class=\"input_form\"></td></tr>\r\n"
                "<tr><td colspan=2 align=center><input type=button onclick=check(this.form); value=\"設定\"  "
                "class=\"input_form\">\r\n"
                "</td></tr></table></form>\r\n" +
                kEnd);
  // A new password in an address is not taken: it would stay in the
  // browser's history.
  const std::string key = pass.rootDigest;
  // A new password in a GET is answered with the error page, and the digest stays the same.
  EXPECT_EQ(Get("system=Pass&mode=RootPassConfig&newpass=n3w"), 1);
  EXPECT_EQ(page, kErrorPage);
  EXPECT_EQ(pass.rootDigest, key);
  // The same field in a POST is taken, and the digest changes.
  Command("system=Pass&mode=RootPassConfig&newpass=n3w+%21");
  EXPECT_NE(pass.rootDigest, key);
}

// ---- Folder and item commands ----------------------------------------------

TEST_F(PassManagerTest, FoldersSortByNameAndKeepTheirPlaceWhenRenamed) {
  // One second between folders gives each a different identifier: b at :56, A at :57, c at :58.
  for (const char* name : {"b", "A", "c"}) {
    AddFolder(name);
    ++now;
  }
  // The identifiers are rebuilt from the same time text with the seconds at 57 and 58.
  const std::string b = kFolderId, a = MakeHash("12:34:5724/01/05(Fri)"), c = MakeHash("12:34:5824/01/05(Fri)");
  // Folders are sorted by name, with "一般" last.
  EXPECT_EQ(Model(), a + ":A|" + b + ":b|" + c + ":c|00000000:一般|");
  // A renamed folder keeps its place: "z" stays first.
  Command("system=Pass&mode=EditDir&dir=" + a + "&dirname=z");
  EXPECT_EQ(Model(), a + ":z|" + b + ":b|" + c + ":c|00000000:一般|");
  // The file holds what the model holds.
  ASSERT_TRUE(pass.makeDigest("qzv", pass.rootDigest));
  ASSERT_TRUE(pass.LoadStore("qzv"));
  EXPECT_EQ(Model(), a + ":z|" + b + ":b|" + c + ":c|00000000:一般|");
  // Deleting a folder takes its items with it; an unknown one changes
  // nothing and still rewrites the store.
  AddItem("gone", a);
  Command("system=Pass&mode=DelDir&dir=" + a, "GET");
  EXPECT_EQ(Model(), b + ":b|" + c + ":c|00000000:一般|");
  // With the store removed, deleting an unknown folder still writes the store back.
  platform::RemoveFile(kStore);
  Command("system=Pass&mode=DelDir&dir=99999999", "GET");
  EXPECT_TRUE(portal.Has(kStore));
}

// The second folder in the same second gets kFolderId plus one.
TEST_F(PassManagerTest, IdentifiersMadeInTheSameSecondStayApart) {
  AddFolder("one");
  AddFolder("two");
  EXPECT_EQ(Model(), kFolderId + ":one|" + Next(kFolderId) + ":two|00000000:一般|");
  AddItem("same");
  AddItem("same");
  // The count carries across folders: the third item in the same second gets the second item's
  // identifier plus one.
  AddItem("same", kFolderId);
  const std::string first = kItemHash, second = Next(kItemHash), third = Next(second);
  EXPECT_EQ(Model(), kFolderId + ":one[" + third + ":same]|" + Next(kFolderId) + ":two|00000000:一般[" + first +
                         ":same][" + second + ":same]|");
  // Each is found by itself.
  Command("system=Pass&mode=ItemDel&dir=00000000&item=" + first, "GET");
  Command("system=Pass&mode=ItemMove&item=" + second + "&dir=00000000&moveto=" + kFolderId, "GET");
  EXPECT_EQ(Model(), kFolderId + ":one[" + third + ":same][" + second + ":same]|" + Next(kFolderId) +
                         ":two|00000000:一般|");
}

// Items sort by name, and equal names keep the order they were made in.
TEST_F(PassManagerTest, ItemsSortByNameAndMovesReSort) {
  AddItem("b");
  ++now;
  AddItem("A");
  ++now;
  AddItem("b");  // after the earlier one of the same name
  // The identifiers of the :57 and :58 items.
  const std::string b1 = kItemHash, a = MakeHash("5712:34:5724/01/(Fri5705"), b2 = MakeHash("5812:34:5824/01/(Fri5805");
  EXPECT_EQ(Model(), "00000000:一般[" + a + ":A][" + b1 + ":b][" + b2 + ":b]|");
  // An item out of its place goes to its sorted place when moved within
  // its own folder.
  pass.folders[0].items.insert(pass.folders[0].items.begin(), Item("ZZZZZZZZ", kGeneral, "c"));
  // The lower-case identifier in the link still finds it. A move within its own folder puts it
  // back in its sorted place, at the end.
  Command("system=Pass&mode=ItemMove&item=zzzzzzzz&dir=00000000&moveto=00000000", "GET");
  EXPECT_EQ(Model(), "00000000:一般[" + a + ":A][" + b1 + ":b][" + b2 + ":b][ZZZZZZZZ:c]|");
  // An item gone already: nothing moves, the manager reloads.
  Command("system=Pass&mode=ItemMove&item=12345678&dir=00000000&moveto=00000000", "GET");
  Command("system=Pass&mode=ItemDel&item=12345678&dir=00000000", "GET");
  EXPECT_EQ(pass.folders[0].items.size(), 4u);
}

TEST_F(PassManagerTest, AnEditedItemKeepsItsIdentifierInItsNewFolder) {
  AddFolder("Work");
  AddItem("mail", kGeneral, "&ID=me&Password=old");
  // The tree view uses up the open state left by the new item, so the flags below come from the
  // edit alone.
  Show("ShowDir");  // the folder opened once
  Command("system=Pass&mode=ItemEdit&Hash=" + kItemHash + "&OldDir=00000000&ItemName=Mail&Dir=" + kFolderId +
          "&ID=me2&Password=new&URL=&Memo=m&Icon=a.gif");
  // The edit keeps the identifier and moves the item to Work, which sorts before "一般".
  EXPECT_EQ(Model(), kFolderId + ":Work[" + kItemHash + ":Mail]|00000000:一般|");
  const PassItem& item = pass.folders[0].items[0];
  EXPECT_EQ(item.Dir, kFolderId);
  EXPECT_EQ(item.ID + "|" + item.Password + "|" + item.Memo + "|" + item.Icon, "me2|new|m|a.gif");
  // Only the folder the item went to is marked to open.
  EXPECT_TRUE(pass.folders[0].expanded);
  EXPECT_FALSE(pass.folders[1].expanded);
  // An item deleted meanwhile comes back as a new one with its own
  // identifier, not the one the form held.
  ++now;
  Command("system=Pass&mode=ItemEdit&Hash=" + kItemHash + "&OldDir=00000000&ItemName=Mail&Dir=" + kFolderId +
          "&Memo=&Icon=");
  EXPECT_EQ(Model(), kFolderId + ":Work[" + kItemHash + ":Mail][" + MakeHash("5712:34:5724/01/(Fri5705") +
                         ":Mail]|00000000:一般|");
}

TEST_F(PassManagerTest, PostedFieldsAreDecodedExceptTheIcon) {
  const std::string longMemo(1500, 'm');
  // Each field is found by its whole name: the values before it may hold
  // the names of the others.
  AddItem("My+ID+Memo", kGeneral,
          "&ID=%8ER%93c&Password=Password%26Memo%3D1&URL=http%3A%2F%2Fa.example%2F%3Fq%3DID");
  // 1500 bytes of memo are stored as 1001 bytes, CRLF, and 499 bytes. The Icon is not decoded.
  Command("system=Pass&mode=CreateNewItem&ItemName=long&Dir=00000000&Memo=" + longMemo +
          "&Icon=%93%F1+x.gif");
  Command("system=Pass&mode=CreateNewItem&ItemName=memo&Dir=00000000&Memo=a+b%0D%0Ac%25&Icon=");
  // By name order the indexes are: long, memo, My ID Memo.
  const PassItem& named = pass.folders[0].items[2];
  EXPECT_EQ(named.ItemName, "My ID Memo");
  EXPECT_EQ(named.ID, "山田");
  EXPECT_EQ(named.Password, "Password&Memo=1");
  EXPECT_EQ(named.URL, "http://a.example/?q=ID");
  // AddItem sends an empty Memo after the given fields, so the memo stays empty.
  EXPECT_EQ(named.Memo, "");
  const PassItem& longOne = pass.folders[0].items[0];
  EXPECT_EQ(longOne.Icon, "%93%F1+x.gif");  // stored as posted
  EXPECT_EQ(longOne.Memo, longMemo.substr(0, 1001) + "\r\n" + longMemo.substr(1001));
  EXPECT_EQ(pass.folders[0].items[1].Memo, "a b\r\nc%");
}

TEST_F(PassManagerTest, AFailedCommandChangesNothingAndARefusedOneSaysWhy) {
  AddItem("keep");
  const std::string before = Model();
  const std::string file = portal.Read(kStore);
  const std::string item = "&item=" + kItemHash + "&dir=00000000";
  const std::string fields = "&Dir=00000000&ID=&Password=&URL=&Memo=&Icon=";
  // The refusal for a folder that is gone, whether it is named in Dir or in OldDir.
  const std::string gone = "選ばれたフォルダが見つかりません（削除されたのかもしれません）。フォルダを選び直してください。";
  // 128 two-byte characters make 256 bytes, one over the 255-byte limit for a name.
  const std::string twoBytes128 = [] {
    std::string a;
    for (int i = 0; i < 128; ++i) a += "%82%A0";  // あ
    return a;
  }();
  // A refusal names the field and its limit; other failures (a link that
  // no longer fits) get the error page.
  const struct {
    std::string params;
    std::string method;
    std::string refusal;
  } cases[] = {
      {"system=Pass&mode=CreateNewDir&newdir=", "POST", "フォルダ名を入力してください。"},
      {"system=Pass&mode=CreateNewDir", "POST", "フォルダ名を入力してください。"},
      {"system=Pass&mode=CreateNewDir&newdir=" + std::string(256, 'n'), "POST",
       "フォルダ名が長すぎます（256 バイト）。フォルダ名は 255 バイトまで、半角の英数字なら 255 文字、"
       "全角文字なら 127 文字までです。"},
      {"system=Pass&mode=CreateNewDir&newdir=%5Bitm%5D", "POST", "フォルダ名「[itm]」は使えません。"},
      {"system=Pass&mode=EditDir&dir=99999999&dirname=x", "POST", ""},
      {"system=Pass&mode=EditDir&dir=00000000&dirname=", "POST", "フォルダ名を入力してください。"},
      {"system=Pass&mode=DelDir", "GET", ""},
      {"system=Pass&mode=CreateNewItem&ItemName=" + fields, "POST", "アイテム名を入力してください。"},
      {"system=Pass&mode=CreateNewItem&ItemName=" + twoBytes128 + fields, "POST",
       "アイテム名が長すぎます（256 バイト）。アイテム名は 255 バイトまで、半角の英数字なら 255 文字、"
       "全角文字なら 127 文字までです。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&Dir=99999999&Memo=&Icon=", "POST", gone},
      {"system=Pass&mode=CreateNewItem&ItemName=x&Dir=00000000&Icon=", "POST",
       "フォームの内容が足りません（メモの欄がありません）。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&ID=a%0D%0Ab" + fields, "POST", "IDには改行を入れられません。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&Dir=00000000&Memo=%3C--EOM--%3E&Icon=", "POST",
       "メモには「<--EOM-->」を入れられません。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&URL=%3C--EOF--%3E" + fields, "POST",
       "URLには「<--EOF-->」を入れられません。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&Password=" + std::string(256, 'p') + fields, "POST",
       "Passwordが長すぎます（256 バイト）。Passwordは 255 バイトまで、半角の英数字なら 255 文字、"
       "全角文字なら 127 文字までです。"},
      {"system=Pass&mode=CreateNewItem&ItemName=x&Dir=00000000&Memo=" + std::string(2048, 'm') + "&Icon=", "POST",
       "メモが長すぎます（2052 バイト）。メモは 2047 バイトまで、半角の英数字なら 2047 文字、"
       "全角文字なら 1023 文字までです。"},
      {"system=Pass&mode=ItemEdit&Hash=" + kItemHash + "&OldDir=99999999&ItemName=x" + fields, "POST", gone},
      {"system=Pass&mode=ItemEdit&Hash=" + kItemHash + "&OldDir=00000000&ItemName=x&Dir=99999999&Memo=&Icon=",
       "POST", gone},
      {"system=Pass&mode=ItemEdit&OldDir=00000000&ItemName=x" + fields, "POST", ""},
      {"system=Pass&mode=ItemDel&item=" + kItemHash + "&dir=99999999", "GET", ""},
      {"system=Pass&mode=ItemMove" + item + "&moveto=99999999", "GET", ""},
      {"system=Pass&mode=ItemMove" + item, "GET", ""},
      {"system=Pass&mode=PreviewItems", "GET", ""},
      {"system=Pass&mode=ShowItemEdit&dir=99999999&item=" + kItemHash, "GET", ""},
      {"system=Pass&mode=ShowItemEdit&dir=00000000", "GET", ""},
  };
  for (const auto& c : cases) {
    int result = Run(c.params, c.method);
    // A case with no refusal text must still answer with 1 and the error page, and set no status.
    if (c.refusal.empty()) {
      EXPECT_EQ(result, 1) << c.params;
      EXPECT_EQ(page, kErrorPage) << c.params;
      EXPECT_EQ(error.status, 0) << c.params;
    } else {
      // A refusal answers with 0 and status 400, with the message naming the field and the limit.
      EXPECT_EQ(result, 0) << c.params;
      EXPECT_EQ(error.status, 400) << c.params;
      EXPECT_EQ(error.message, c.refusal) << c.params;
      // Its link leads back to the manager.
      EXPECT_EQ(filePath, "index.html?system=Pass&mode=ShowMgr") << c.params;
    }
    // No case, refused or failed, changes the model.
    EXPECT_EQ(Model(), before) << c.params;
  }
  // Nor does any case change the store file's bytes.
  EXPECT_EQ(portal.Read(kStore), file);

  // What was typed is shown again, so nothing is lost.
  EXPECT_EQ(Run("system=Pass&mode=CreateNewItem&ItemName=Bank&Dir=00000000&ID=%8ER%93c&Password=p%26w"
                "&URL=http%3A%2F%2Fb.example%2F%0A&Memo=line+1%0D%0Aline+2&Icon="),
            0);
  EXPECT_EQ(error.message, "URLには改行を入れられません。");
  // The decoded fields come back in error.text. The URL's lone LF is kept as it was sent.
  EXPECT_EQ(error.text, "アイテム名: Bank\r\nID: 山田\r\nPassword: p&w\r\nURL: http://b.example/\n\r\n"
                        "メモ:\r\nline 1\r\nline 2");
  // So is a folder name; an empty memo is left out.
  for (const auto& [params, typed] : std::vector<std::pair<std::string, std::string>>{
           {"system=Pass&mode=CreateNewDir&newdir=%5Bitm%5D", "フォルダ名: [itm]\r\n"},
           {"system=Pass&mode=EditDir&dir=00000000&dirname=", "フォルダ名: \r\n"},
           {"system=Pass&mode=CreateNewItem&ItemName=" + fields, "アイテム名: \r\nID: \r\nPassword: \r\nURL: \r\n"}}) {
    EXPECT_EQ(Run(params), 0) << params;
    EXPECT_EQ(error.text, typed) << params;
  }

  // A store that cannot be written: the model stays what the file holds.
  platform::RenameFile("QuintabelleData", "Moved");
  EXPECT_EQ(Run("system=Pass&mode=CreateNewDir&newdir=x"), 1);
  EXPECT_EQ(page, kErrorPage);
  EXPECT_EQ(Get("system=Pass&mode=ItemDel" + item), 1);
  EXPECT_EQ(page, kErrorPage);
  platform::RenameFile("Moved", "QuintabelleData");
  EXPECT_EQ(Model(), before);
}

// ---- Item pages -------------------------------------------------------------

const std::string kCell = "style=\"border-style: solid; border-width: 1px; padding: 2px; margin: 0px;\">\r\n";

// The folder move list of an item in the folders 一般 and Work.
std::string MoveOptions(const std::string& hash, const std::string& dir) {
  // Every option is a full ItemMove link for this item; the move select's script loads the chosen
  // one.
  const std::string link = "<option value=\"./index.html?system=Pass&mode=ItemMove&item=" + hash + "&dir=" + dir;
  return link + "&moveto=00000000\">一般\r\n" + link + "&moveto=11111111\">Wo&quot;rk\r\n";
}

// The start of an item block: a script that follows the chosen move link, an anchor named by the
// identifier, the name in bold, the edit and delete links, and the move select.
std::string BlockStart(const std::string& hash, const std::string& dir, const std::string& name) {
  return "<script type=\"text/javascript\">\r\n<!--\r\n   function moveDir_" + hash + "() {\r\n" +
         "      selurl=document.form_" + hash + ".select_" + hash + ".options[document.form_" + hash + ".select_" +
         hash + ".selectedIndex].value;\r\n" + "      if (selurl != \"\" )location.href=selurl;\r\n   }\r\n// -->\r\n" +
         "</script>\r\n<a name=\"" + hash + "\"><br></a>\r\n" +
         "<table width=\"100%\" border=\"1\" cellpadding=\"10\" cellspacing=\"2\">\r\n<tr><td valign=\"top\">\r\n" +
         "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">\r\n<form name=\"form_" + hash +
         "\">\r\n<tr><td colspan=4><p style=\"font-size: larger;\"><b>" + name + "</b> <span class=\"qb_notice\" id=\"copied_" +
         hash + "\"></span></p></td><td align=\"right\">\r\n" + "[<a href=\"index.html?system=Pass&mode=ShowItemEdit&dir=" + dir +
         "&item=" + hash + "\">edit</a>]\r\n" + "[<a href=\"index.html?system=Pass&mode=ItemDel&dir=" + dir +
         "&item=" + hash + "\" onClick=\"return confirm('このアイテムを削除しますか？');\">del</a>]\r\n" + "<select name=\"select_" + hash + "\" onChange=\"moveDir_" + hash +
         "()\">\r\n<option value=>move...\r\n" + MoveOptions(hash, dir) +
         "</select></td></tr><tr><td rowspan=4 width=\"100\">\r\n";
}

// A copy button loads the Copy link and shows the clearing notice beside the item's name.
std::string CopyButton(const std::string& caption, const std::string& what, const std::string& hash) {
  return "<input type=\"button\" value=\"" + caption +
         "\" onClick=\"location.href='./index.html?system=Pass&mode=Copy&obj=" + what + "&item=" + hash +
         "&dir=00000000';document.getElementById('copied_" + hash +
         "').innerHTML='コピーしました。30 秒後にクリップボードを空にします。'\">\r\n";
}

TEST_F(PassManagerTest, ThePreviewShowsEveryItemEscapedButNeverThePassword) {
  // The full item holds characters that must be escaped in every field. The bare item has only a
  // password.
  PassItem full = Item("12345678", kGeneral, "Bank & <Co>");
  full.ID = "山田\"";
  full.Password = "pa\"ss<1>";
  full.Icon = "a.gif";
  full.URL = "https://bank.example/?a=1&b=\"2\"";
  full.Memo = "line1\r\nsee http://x.example/\r\n<b>";
  PassItem bare = Item("23456789", kGeneral, "Empty");
  bare.Password = "あい";
  PassFolder work;
  work.id = "11111111";
  work.name = "Wo\"rk";
  pass.folders[0].items = {full, bare};
  pass.folders.push_back(work);

  // The icon is shown, and the ID and URL are escaped, the URL both in the href and in the link
  // text. The memo goes through TextToHtml, and the password shows only as asterisks.
  const std::string fullBlock =
      BlockStart("12345678", kGeneral, "Bank &amp; &lt;Co&gt;") +
      "<img src=\"./QuintabelleData/Icon/a.gif\" alt=\"a.gif\">\r\n"
      "</td><td width=\"100\"><p align=\"right\">ID </p></td>\r\n<td width=\"150\" " + kCell + "山田&quot;" +
      "</td><td width=\"60\">\r\n" + CopyButton("コピー", "id", "12345678") + "</td><td rowspan=2>\r\n" +
      CopyButton("ID+Pass コピー", "idpass", "12345678") +
      "</td></tr><tr><td><p align=\"right\">Password</p></td>\r\n<td " + kCell + "********" + "</td><td>\r\n" +
      CopyButton("コピー", "pass", "12345678") + "</td></tr><tr><td><p align=\"right\">URL</p></td>\r\n<td colspan=4 " +
      kCell +
      "<a href=\"https://bank.example/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">"
      "https://bank.example/?a=1&amp;b=&quot;2&quot;</a>\r\n"
      "</td></tr><tr><td><p align=\"right\">メモ</p></td>\r\n<td colspan=4 " + kCell + TextToHtml(full.Memo) +
      "\r\n</td></tr></form></table></td></tr></table>\r\n";
  // Empty fields show "<br>", and no icon image is written.
  const std::string bareBlock =
      BlockStart("23456789", kGeneral, "Empty") +
      "</td><td width=\"100\"><p align=\"right\">ID </p></td>\r\n<td width=\"150\" " + kCell + "<br>" +
      "</td><td width=\"60\">\r\n" + CopyButton("コピー", "id", "23456789") + "</td><td rowspan=2>\r\n" +
      CopyButton("ID+Pass コピー", "idpass", "23456789") +
      "</td></tr><tr><td><p align=\"right\">Password</p></td>\r\n<td " + kCell + "****" + "</td><td>\r\n" +
      CopyButton("コピー", "pass", "23456789") + "</td></tr><tr><td><p align=\"right\">URL</p></td>\r\n<td colspan=4 " +
      kCell + "<br></td></tr><tr><td><p align=\"right\">メモ</p></td>\r\n<td colspan=4 " + kCell + "<br>" +
      "\r\n</td></tr></form></table></td></tr></table>\r\n";
  // The folder form that ends the preview renames the folder by POST and deletes it by link after
  // a confirm.
  const std::string folderForm =
      "\r\n<p align=\"right\"><br></p>\r\n<div align=\"right\"><form name=editdir method=\"POST\" "
      "action=\"./index.html\">\r\n"
      "<input type=hidden name=system value=\"Pass\">\r\n"
      "<input type=hidden name=mode value=\"EditDir\">\r\n"
      "<input type=hidden name=dir value=\"00000000\">\r\n"
      "<input type=text name=dirname size=20 class=\"input_form\" value=\"一般\">\r\n"
      "<input type=submit value=\"フォルダ名変更\"  class=\"input_form\">\r\n"
      "<input type=button value=\"フォルダ削除\"  class=\"input_form\" onClick=\"if(confirm('フォルダを削除すると"
      "全アイテムも削除されます。よろしいですか？')) location.href = './index.html?system=Pass&mode=DelDir&dir=00000000';\">\r\n";
  EXPECT_EQ(Show("PreviewItems&dir=00000000"), kHead + fullBlock + bareBlock + folderForm + kEnd);
  // A folder deleted since the link was made: nothing to show.
  EXPECT_EQ(Show("PreviewItems&dir=99999999"), kHead + kEnd);
}

std::string EditPage(const std::string& hash, const std::string& dir, const std::string& name,
                     const std::string& options, const std::string& values, const std::string& icons) {
  return kHead +
         "\r\n<h2>[アイテムの編集]</h2>\r\n<p>*は必須項目です。</p>\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
         "<input type=hidden name=system value=\"Pass\">\r\n"
         "<input type=hidden name=mode value=\"ItemEdit\">\r\n"
         "<input type=hidden name=Hash value=\"" + hash + "\">\r\n" +
         "<input type=hidden name=OldDir value=\"" + dir + "\">\r\n" +
         "<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">\r\n"
         "<tr><td align=\"right\">*アイテム名</td><td><input type=\"text\" size=20 name=\"ItemName\" "
         "class=\"input_form\" value=\"" + name + "\"></td></tr>\r\n" +
         "<tr><td align=\"right\">*フォルダ</td><td><select name=\"Dir\" class=\"input_form\">\r\n" + options +
         "</select></td></tr>\r\n<tr><td colspan=2><br></td></tr>\r\n" + values +
         "<tr><td align=\"right\">Icon</td><td><select name=\"Icon\" class=\"input_form\"><option value=\"\">なし\r\n" +
         icons +
         "</td></tr><tr><td align=\"center\" colspan=2><input type=submit value=\"作成\" class=\"input_form\">\r\n"
         "</table></form>\r\n" + kEnd;
}

std::string EditValues(const std::string& id, const std::string& password, const std::string& url,
                       const std::string& memo) {
  return "<tr><td align=\"right\">ID</td><td><input type=\"text\" size=20 name=\"ID\" class=\"input_form\" value=\"" +
         id + "\"></td></tr>\r\n" +
         "<tr><td align=\"right\">Password</td><td><input type=\"text\" size=20 name=\"Password\" "
         "class=\"input_form\" value=\"" + password + "\"></td></tr>\r\n" +
         "<tr><td align=\"right\">URL</td><td><input type=\"text\" size=77 name=\"URL\" class=\"input_form\" "
         "value=\"" + url + "\"></td></tr>\r\n" +
         "<tr><td align=\"right\">Memo</td><td><textarea name=\"Memo\" wrap=\"soft\" cols=55 rows=8 "
         "class=\"input_form\">\r\n" + memo + "</textarea></td></tr>\r\n";
}

// The edit form lists the item's folder and icon as selected, with every value escaped.
TEST_F(PassManagerTest, TheEditFormSelectsTheItemsFolderAndIcon) {
  PassFolder work;
  work.id = "11111111";
  work.name = "Wo\"rk";
  PassItem item = Item("abcd1234", "11111111", "N\"1");
  item.ID = "me&you";
  item.Password = "p<w>\"d";
  item.URL = "http://u.example/";
  item.Memo = "a &amp; b\r\n</textarea>";
  item.Icon = "b&c.png";
  work.items.push_back(item);
  pass.folders.push_back(work);

  // The upper-case identifier in the link finds the lower-case stored item. The memo is escaped as
  // it is, so "&amp;" in it shows as "&amp;amp;".
  EXPECT_EQ(WithoutControls(Show("ShowItemEdit&dir=11111111&item=ABCD1234")),
            EditPage("abcd1234", "11111111", "N&quot;1",
                     "<option value=\"00000000\">一般\r\n<option value=\"11111111\" selected>Wo&quot;rk\r\n",
                     EditValues("me&amp;you", "p&lt;w&gt;&quot;d", "http://u.example/",
                                "a &amp;amp; b\r\n&lt;/textarea&gt;"),
                     "<option value=\"a.gif\">a.gif\r\n<option value=\"b&amp;c.png\" selected>b&amp;c.png\r\n"));
  // Showing the edit form marks the item's folder to open in the tree.
  EXPECT_TRUE(pass.folders[1].expanded);
  // An item that is gone: an empty form.
  EXPECT_EQ(WithoutControls(Show("ShowItemEdit&dir=00000000&item=99999999")),
            EditPage("", "", "", "<option value=\"00000000\">一般\r\n<option value=\"11111111\">Wo&quot;rk\r\n",
                     EditValues("", "", "", ""),
                     "<option value=\"a.gif\">a.gif\r\n<option value=\"b&amp;c.png\">b&amp;c.png\r\n"));
  // An icon stored form-encoded, as posted, still marks its option.
  portal.Write("QuintabelleData/Icon/二 x.gif", "GIF");
  // The stored icon is decoded before it is compared with the file names.
  pass.folders[1].items[0].Icon = "%93%F1+x.gif";
  EXPECT_NE(Show("ShowItemEdit&dir=11111111&item=abcd1234").find("<option value=\"二 x.gif\" selected>二 x.gif\r\n"),
            std::string::npos);
  // A character Shift-JIS lacks, stored as the browser sent it, shows in
  // the field as the character and posts back as the same reference.
  pass.folders[1].items[0].Password = "S3cr3t!&%+ &#128512;";
  // The reference is written unescaped, so the field shows the character. The plain "&" before it
  // is escaped.
  EXPECT_NE(Show("ShowItemEdit&dir=11111111&item=abcd1234").find("value=\"S3cr3t!&amp;%+ &#128512;\""),
            std::string::npos);
}

// ---- Clipboard copy ---------------------------------------------------------

// What became of the copy the last request started: 1 copied, 0 not, once
// its helper has ended; -2 when the request started none.
int CopyResult(PassSystem& pass) {
  // A number of 0 means the last request started no copy. Otherwise this waits until the helper's
  // outcome is 0 or more.
  uint64_t number = pass.TakeCopyNumber();
  if (number == 0) return -2;
  int outcome;
  while ((outcome = pass.CopyOutcome(number)) < 0) std::this_thread::yield();
  return outcome;
}

// Runs the clipboard timer at nowMs until the helper under way has ended;
// what it returns then.
int64_t Settle(PassSystem& pass, int64_t nowMs) {
  // The timer returns the poll interval while a helper is still running, so this loops until it
  // returns anything else.
  int64_t due;
  while ((due = pass.RunClipboardTimer(nowMs)) == PassSystem::kClipboardPollMs) std::this_thread::yield();
  return due;
}

TEST_F(PassManagerTest, TheCopyPutsTheChosenTextOnTheClipboardAsUtf8) {
  PassItem item = Item("AB12CD34", kGeneral, "n");
  item.ID = "山田";
  item.Password = "p w";
  PassItem empty = Item("00000001", kGeneral, "e");
  empty.Password = "only";
  // Characters that Shift-JIS lacks are stored as the browser sent them,
  // as references; the clipboard gets the characters.
  PassItem foreign = Item("00000002", kGeneral, "f");
  foreign.ID = "&#128512;x&#X1F600;";
  foreign.Password = "M&#252;ller-&#233;1 &#60; &#65;";
  pass.folders[0].items = {item, empty, foreign};
  // The helper command writes what it gets to clip.txt in the portal folder, where the test reads
  // it back.
  pass.clipboardCommand = "tee clip.txt";
  const struct {
    std::string query;
    std::string clipboard;
  } cases[] = {
      {"obj=id&item=ab12cd34&dir=00000000", "\xE5\xB1\xB1\xE7\x94\xB0"},
      {"obj=pass&item=AB12cd34&dir=00000000", "p w"},
      {"obj=idpass&item=AB12CD34&dir=00000000", "\xE5\xB1\xB1\xE7\x94\xB0p w"},
      {"obj=idpass&item=00000001&dir=00000000", "only"},
      {"obj=id&item=00000001&dir=00000000", ""},
      {"obj=pass&item=00000002&dir=00000000", "M\xC3\xBCller-\xC3\xA9" "1 &#60; &#65;"},
      {"obj=id&item=00000002&dir=00000000", "\xF0\x9F\x98\x80x\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // Removing the file first means a copy that writes nothing is caught.
    platform::RemoveFile("clip.txt");
    EXPECT_EQ(Get("system=Pass&mode=Copy&" + c.query), 1) << c.query;
    EXPECT_EQ(CopyResult(pass), 1) << c.query;
    EXPECT_EQ(portal.Read("clip.txt"), c.clipboard) << c.query;
  }
  // A copy that reaches no clipboard says so, and what to install: the
  // page built while the copy runs, answered as a failure.
  pass.clipboardCommand = "/no/such/helper";
  // With no helper found, the copy outcome is 0. The page tells how to set up a helper and links
  // back to the item's anchor.
  EXPECT_EQ(Get("system=Pass&mode=Copy&obj=pass&item=AB12CD34&dir=00000000"), 1);
  EXPECT_EQ(CopyResult(pass), 0);
  for (const char* part : {"何もコピーされていません。", "wl-copy", "xclip", "xsel", "--clipboard-command",
                           "<a href=\"./index.html?system=Pass&mode=PreviewItems&dir=00000000#AB12CD34\">"})
    EXPECT_NE(page.find(part), std::string::npos) << part;

  // An unknown obj, an unknown item or folder, or no folder at all gives the error page and starts
  // no copy.
  for (const std::string query : {"obj=user&item=AB12CD34&dir=00000000", "obj=id&item=AB12CD35&dir=00000000",
                                  "obj=id&item=AB12CD34&dir=99999999", "obj=id&item=AB12CD34"}) {
    EXPECT_EQ(Get("system=Pass&mode=Copy&" + query), 1) << query;
    EXPECT_EQ(page, kErrorPage);
    EXPECT_EQ(CopyResult(pass), -2);
  }
  // Only a GET can be answered with no content.
  EXPECT_EQ(Run("system=Pass&mode=Copy&obj=id&item=AB12CD34&dir=00000000"), 1);
  EXPECT_EQ(page, kErrorPage);
  EXPECT_EQ(CopyResult(pass), -2);
}

// The clipboard is cleared the set time after the copy, on the server's
// own timer; a later copy takes the place of the earlier one, and 0 keeps
// the text.
TEST_F(PassManagerTest, TheClipboardIsClearedAfterTheSetDelay) {
  static int64_t monotonic = 0;
  // A fake monotonic clock, so the timer's delays can be checked exactly.
  pass.monotonicMs = [] { return monotonic; };
  PassItem item = Item("AB12CD34", kGeneral, "n");
  item.Password = "secret";
  pass.folders[0].items = {item};
  pass.clipboardCommand = "tee clip.txt";
  const std::string copy = "system=Pass&mode=Copy&obj=pass&item=AB12CD34&dir=00000000";
  // With no copy made, nothing is pending: -1.
  EXPECT_EQ(pass.RunClipboardTimer(monotonic), -1);

  monotonic = 1000;
  ASSERT_EQ(Get(copy), 1);
  // Once the helper has ended, the clearing is due in the default 30000 ms.
  EXPECT_EQ(Settle(pass, 1000), 30000);
  // At 30999 ms, 1 ms is left (1000 + 30000 - 30999), and the text is still there.
  EXPECT_EQ(pass.RunClipboardTimer(30999), 1);
  EXPECT_EQ(portal.Read("clip.txt"), "secret");
  monotonic = 20000;
  ASSERT_EQ(Get(copy), 1);  // counted again from the later copy
  EXPECT_EQ(Settle(pass, 20000), 30000);
  // The later copy starts the count again: 20000 + 30000 - 31000 = 19000 ms left.
  EXPECT_EQ(pass.RunClipboardTimer(31000), 19000);
  EXPECT_EQ(portal.Read("clip.txt"), "secret");
  // At 50000 ms the clearing helper runs, the clipboard is emptied, and nothing stays pending.
  EXPECT_EQ(Settle(pass, 50000), -1);
  EXPECT_EQ(portal.Read("clip.txt"), "");
  // The clearing runs once only; later text is left alone.
  portal.Write("clip.txt", "later");
  EXPECT_EQ(pass.RunClipboardTimer(90000), -1);  // once only
  EXPECT_EQ(portal.Read("clip.txt"), "later");

  // The delay comes from the settings; 0 keeps the text.
  for (const auto& [setting, seconds] : std::vector<std::pair<std::string, int>>{
           {"", 30}, {"[PASS]\r\nClipboardClearSeconds=5\r\n", 5}, {"[PASS]\r\nClipboardClearSeconds=-1\r\n", 30},
           {"[PASS]\r\nClipboardClearSeconds=x\r\n", 30}, {"[PASS]\r\nClipboardClearSeconds=86401\r\n", 30},
           {"[PASS]\r\nClipboardClearSeconds=0\r\n", 0}}) {
    pass.Start(setting);
    EXPECT_EQ(pass.clipboardClearSeconds, seconds) << setting;
  }
  // A session is started again before the copy under the last setting, 0.
  ASSERT_TRUE(pass.StartSession());
  cookie = "acc=" + pass.TakeSessionCookie();
  ASSERT_EQ(Get(copy), 1);
  // With 0 no clearing is scheduled, even a million milliseconds later, and the text stays.
  EXPECT_EQ(Settle(pass, monotonic), -1);
  EXPECT_EQ(pass.RunClipboardTimer(monotonic + 1000000), -1);
  EXPECT_EQ(portal.Read("clip.txt"), "secret");
}

}  // namespace
