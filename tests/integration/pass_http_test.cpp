// The password manager over HTTP: the login block, the session cookie in
// the login's redirect, the session check, the manager's commands, the
// clipboard copy, the root password change and the logoff.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "folder_watch.h"
#include "portal_server.h"

namespace qbtest {
namespace {

const std::string kHead = "<html><head><title>Pass</title></head>\r\n<body>\r\n";
// The answer to a copy that reached the clipboard.
const std::string kNoContent = "HTTP/1.0 204 No Content\r\nX-Content-Type-Options: nosniff\r\n\r\n";
const std::string kPortalLink =
    "\r\n<p><a href=\"./index.html\" target=\"_top\">元のページに戻る（パスワード管理のログインはこちら）</a></p>";
const std::string kWrongPage = kHead + "\r\n<p>パスワードが違います。</p>" + kPortalLink + "</body></html>";
const std::string kEndedPage = kHead +
                               "\r\n<p>パスワード管理のログインが切れています（15分間使われなかったか、"
                               "ログオフされたか、ログインしていません）。元のページでもう一度ログインしてください。</p>" +
                               kPortalLink + "</body></html>";

class PassHttpTest : public PortalServerTest {
 protected:
  void SetUp() override {
    // Copied text goes to a file: the helper takes it on its input.
    ServerOptions options;
    options.clipboardCommand = "tee " + portal.Path() + "/clip.txt";
    Start(options);
  }
  void Start(const ServerOptions& options, const std::string& passSettings = "") {
    portal.Write("index.html",
                 "<!--qb-->\n<html><head><title>Pass</title></head>\n<body>\n<pass_show>\n</body></html>\n");
    port = FreePort();
    portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port) +
                                        "[PASS]\r\nInitialRootPassword=open-sesame\r\n" + passSettings);
    ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  }
  // Makes an item in the root folder from the fields (form-encoded, after
  // ItemName), answered with the page that reloads the manager; its hash,
  // or "".
  std::string CreateItem(const std::string& token, const std::string& name, const std::string& fields) {
    EXPECT_EQ(Post("system=Pass&mode=CreateNewItem&ItemName=" + name + "&Dir=00000000" + fields + "&Memo=&Icon=", token),
              Redirect("tmp"));
    EXPECT_EQ(Tmp(token).rfind("\r\n<html><head>\r\n", 0), 0u);
    // The tree lists the item under its folder, opened this once.
    std::string tree = Page("/index.html?system=Pass&mode=ShowDir", token);
    EXPECT_NE(tree.find("style=\"display:block;\""), std::string::npos);
    size_t link = tree.find("\" target=\"mainFrame\"><span style=\"padding-left: 15px; font-size: smaller;\">" +
                            name + "</span>");
    return link == std::string::npos || link < 8 ? std::string() : tree.substr(link - 8, 8);
  }
  std::string Post(const std::string& body, const std::string& token = "") {
    std::string cookie = token.empty() ? "" : "Cookie: acc=" + token + "\r\n";
    return Exchange(port, "POST /index.html HTTP/1.1\r\n" + HostHeader() + cookie +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::string Redirect(const std::string& target) {
    return "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) + "/" + target +
           "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n";
  }
  // The token of a successful login's redirect; empty when it was not one.
  std::string Login(const std::string& password) {
    std::string answer = Post("system=Pass&mode=login&rootpass=" + password);
    std::string start = Redirect("index.html?system=Pass&mode=ShowMgr");
    start.resize(start.size() - 2);
    const std::string cookie = "Set-Cookie: acc=";
    const std::string attributes = "; HttpOnly; SameSite=Strict\r\n\r\n";
    if (answer.rfind(start + cookie, 0) != 0) return "";
    std::string token = answer.substr(start.size() + cookie.size());
    if (token.size() != 100 + attributes.size() || token.substr(100) != attributes) return "";
    return token.substr(0, 100);
  }
  std::string Page(const std::string& target, const std::string& token) {
    return Split(GetPage(target, "Cookie: theme=dark; acc=" + token + "; lang=ja\r\n")).body;
  }
  // The page a form post of the session left at "tmp".
  std::string Tmp(const std::string& token) { return Page("/tmp", token); }
  std::string Copy(const std::string& what, const std::string& hash, const std::string& token) {
    return GetPage("/index.html?system=Pass&mode=Copy&obj=" + what + "&item=" + hash + "&dir=00000000",
                   "Cookie: acc=" + token + "\r\n");
  }
  // Creates the item "Mail" (ID 山田, password "p&w") in the root folder.
  std::string CreateMailItem(const std::string& token) {
    return CreateItem(token, "Mail", "&ID=%8ER%93c&Password=p%26w&URL=");
  }
};

TEST_F(PassHttpTest, LoginSetsTheCookieOnceAndTheSessionOpensTheManager) {
  std::string portalPage = Split(GetPage("/index.html")).body;
  EXPECT_NE(portalPage.find("<pass_show>\r\n<form method=\"POST\" action=\"./index.html\">\r\n"
                            "<input type=hidden name=system value=\"Pass\">\r\n"),
            std::string::npos);

  // The initial password is the configured one. A wrong one leads to a
  // page of its own address, which a reload shows again, with the way back
  // to the login.
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=qzv"), Redirect("index.html?system=Pass&mode=LoginFailed"));
  for (int reload = 0; reload < 2; ++reload)
    EXPECT_EQ(Split(GetPage("/index.html?system=Pass&mode=LoginFailed")).body, kWrongPage);
  EXPECT_FALSE(portal.Has("tmp"));
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  EXPECT_FALSE(portal.Has("QuintabelleData/PasswordMgr.log"));

  // With the session the manager's frameset comes; without it, the page
  // that says the login has ended, whose link leaves the frames.
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token)
                .rfind("<html><head><title>Pass</title></head>\r\n\r\n<frameset ", 0),
            0u);
  EXPECT_EQ(Split(GetPage("/index.html?system=Pass&mode=ShowMgr")).body, kEndedPage);

  // The root password change is posted and answered with the page that
  // reloads the manager.
  EXPECT_EQ(Post("system=Pass&mode=RootPassConfig&newpass=n3w&newpassrewrite=n3w", token), Redirect("tmp"));
  std::string reload = Tmp(token);
  EXPECT_EQ(reload.rfind("\r\n<html><head>\r\n<script language=\"JavaScript\">", 0), 0u) << reload;
  // Format 2: the 64-byte header, the 80 bytes of a new store's text, the tag.
  std::string store = portal.Read("QuintabelleData/PasswordMgr.log");
  EXPECT_EQ(store.size(), 160u);
  EXPECT_EQ(store.rfind("QBPASS", 0), 0u);

  // The cookie went out once: the next redirect has none.
  // The logoff is answered with the page that says so.
  EXPECT_EQ(Post("system=Pass&mode=logoff"), Redirect("tmp"));
  EXPECT_NE(Split(GetPage("/tmp")).body.find("ログオフしました。"), std::string::npos);
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token), kEndedPage);
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowDir", token), kEndedPage);
  // The portal page itself is untouched.
  EXPECT_EQ(Split(GetPage("/index.html")).body, portalPage);

  EXPECT_EQ(Login("open-sesame"), "");
  EXPECT_EQ(Login(""), "");
  std::string next = Login("n3w");
  ASSERT_EQ(next.size(), 100u);
  EXPECT_NE(next, token);
}

TEST_F(PassHttpTest, CommandsChangeTheStoreAndTheCopyAnswersWithNoContent) {
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);

  const struct {
    std::string what;
    std::string clipboard;
  } cases[] = {{"id", "\xE5\xB1\xB1\xE7\x94\xB0"}, {"pass", "p&w"}, {"idpass", "\xE5\xB1\xB1\xE7\x94\xB0p&w"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Copy(c.what, hash, token), kNoContent) << c.what;
    EXPECT_EQ(portal.Read("clip.txt"), c.clipboard) << c.what;
  }
  // The next request is answered as usual.
  EXPECT_NE(Page("/index.html?system=Pass&mode=PreviewItems&dir=00000000", token).find("<b>Mail</b>"),
            std::string::npos);
  // A command sent by a link is answered with the redirect to the page
  // that reloads the manager, so a reload repeats nothing.
  EXPECT_EQ(GetPage("/index.html?system=Pass&mode=ItemDel&dir=00000000&item=" + hash, "Cookie: acc=" + token + "\r\n"),
            Redirect("index.html?system=Pass&mode=ReloadMgr"));
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ReloadMgr", token).rfind("\r\n<html>", 0), 0u);
  EXPECT_EQ(Page("/index.html?system=Pass&mode=PreviewItems&dir=00000000", token).find("<b>Mail</b>"),
            std::string::npos);
}

// The export is a download of its own, after the root password, with the
// store's real key derivation on both sides of it.
TEST_F(PassHttpTest, TheCsvExportIsADownloadAfterTheRootPassword) {
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  ASSERT_EQ(CreateMailItem(token).size(), 8u);
  EXPECT_EQ(Post("system=Pass&mode=ExportCsv&rootpass=guess", token), Redirect("tmp"));
  EXPECT_NE(Tmp(token).find("書き出しませんでした。"), std::string::npos);
  std::string raw = Post("system=Pass&mode=ExportCsv&rootpass=open-sesame", token);
  size_t end = raw.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos) << raw;
  struct {
    std::string head, body;
  } answer = {raw.substr(0, end + 2), raw.substr(end + 4)};
  EXPECT_EQ(answer.head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer.head;
  EXPECT_NE(answer.head.find("\r\nContent-Type: text/csv; charset=UTF-8\r\n"), std::string::npos) << answer.head;
  EXPECT_NE(answer.head.find("\r\nContent-Disposition: attachment; filename=\"quintabelle-passwords.csv\"\r\n"),
            std::string::npos);
  EXPECT_NE(answer.head.find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  EXPECT_EQ(answer.body,
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"
            "\"\xE4\xB8\x80\xE8\x88\xAC\",\"Mail\",\"\xE5\xB1\xB1\xE7\x94\xB0\",\"p&w\",\"\",\"\"\r\n");
  EXPECT_FALSE(portal.Has("tmp"));
}

// The item's edit page holds its password in plain text: it is answered
// from memory, and no file comes into the portal folder at any moment.
TEST_F(PassHttpTest, ItemEditPageNeverReachesTheDisk) {
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);
  Answer edit = Split(GetPage("/index.html?system=Pass&mode=ShowItemEdit&dir=00000000&item=" + hash,
                              "Cookie: acc=" + token + "\r\n"));
  EXPECT_EQ(edit.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(edit.headers["Content-Type"], "text/html");
  EXPECT_EQ(edit.headers["Content-Length"], std::to_string(edit.body.size()));
  EXPECT_NE(edit.body.find("name=\"Password\" class=\"input_form\" value=\"p&amp;w\">\r\n<label>"),
            std::string::npos)
      << edit.body;
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
  EXPECT_FALSE(portal.Has("tmp"));
  // Nothing is left for a later look at "tmp" either.
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
}

// A form's page waits in memory for the one GET of "tmp" its redirect
// leads to, from the same session, however many other pages load
// meanwhile; after that, for a request without that session, or once the
// session has ended, "tmp" is not found.
TEST_F(PassHttpTest, PostedPageIsAnsweredAtTheGetOfTmpOfItsSessionOnly) {
  FolderWatch watch(portal.Path());
  ASSERT_TRUE(watch.Watching());
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);
  // A post that shows the edit form (with the item's password).
  const std::string edit = "system=Pass&mode=ShowItemEdit&dir=00000000&item=" + hash;
  EXPECT_EQ(Split(GetPage("/tmp")).status, "HTTP/1.0 404 Not Found");
  EXPECT_EQ(Post(edit, token), Redirect("tmp"));
  Answer page = Split(GetPage("/tmp", "Cookie: acc=" + token + "\r\n"));
  EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(page.headers["Content-Type"], "text/html");
  EXPECT_EQ(page.headers["Content-Length"], std::to_string(page.body.size()));
  EXPECT_NE(page.body.find("value=\"p&amp;w\""), std::string::npos);
  EXPECT_EQ(Split(GetPage("/tmp", "Cookie: acc=" + token + "\r\n")).status, "HTTP/1.0 404 Not Found");

  // Other frames, an icon, and GETs of "tmp" without the session or with
  // another value load in between: none of them gets it or lets it go.
  EXPECT_EQ(Post(edit, token), Redirect("tmp"));
  EXPECT_EQ(Split(GetPage("/index.html")).status, "HTTP/1.0 200 OK");
  GetPage("/favicon.ico", "Cookie: acc=" + token + "\r\n");
  EXPECT_NE(Page("/index.html?system=Pass&mode=ShowDir", token).find("Mail"), std::string::npos);
  for (const std::string& cookie :
       std::vector<std::string>{"", "Cookie: acc=" + token + "XYZ\r\n", "Cookie: acc=x\r\n"}) {
    Answer foreign = Split(GetPage("/tmp", cookie));
    EXPECT_EQ(foreign.status, "HTTP/1.0 404 Not Found") << cookie;
    EXPECT_EQ(foreign.body.find("p&amp;w"), std::string::npos) << cookie;
  }
  page = Split(GetPage("/tmp", "Cookie: acc=" + token + "\r\n"));
  EXPECT_EQ(page.status, "HTTP/1.0 200 OK");
  EXPECT_NE(page.body.find("value=\"p&amp;w\""), std::string::npos);
  EXPECT_EQ(Split(GetPage("/tmp", "Cookie: acc=" + token + "\r\n")).status, "HTTP/1.0 404 Not Found");

  // Nor to a later session.
  EXPECT_EQ(Post(edit, token), Redirect("tmp"));
  std::string next = Login("open-sesame");
  ASSERT_EQ(next.size(), 100u);
  EXPECT_EQ(Split(GetPage("/tmp", "Cookie: acc=" + next + "\r\n")).status, "HTTP/1.0 404 Not Found");
  // A logoff lets it go: the same cookie later finds nothing.
  EXPECT_EQ(Post(edit, next), Redirect("tmp"));
  // (The logoff's own page, held for no session, takes its place.)
  EXPECT_EQ(Post("system=Pass&mode=logoff", next), Redirect("tmp"));
  Answer ended = Split(GetPage("/tmp", "Cookie: acc=" + next + "\r\n"));
  EXPECT_EQ(ended.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(ended.body.find("p&amp;w"), std::string::npos);
  EXPECT_EQ(Split(GetPage("/tmp", "Cookie: acc=" + next + "\r\n")).status, "HTTP/1.0 404 Not Found");
  EXPECT_EQ(watch.Touched(), std::vector<std::string>());
}

// A wrong password leaves the session that is open. After five in a row
// each try must wait a pause, refused at once while it lasts, whatever the
// password; the pause starts at 1 s, and the server serves meanwhile.
TEST_F(PassHttpTest, WrongPasswordsPauseTheLoginButEndNoSession) {
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  const std::string failed = Redirect("index.html?system=Pass&mode=LoginFailed");
  const std::string paused = Redirect("index.html?system=Pass&mode=LoginPaused");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Post("system=Pass&mode=login&rootpass=guess"), failed) << i;
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=guess"), paused);
  // Refused without a try, the right password too.
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=open-sesame"), paused);
  std::string page = Split(GetPage("/index.html?system=Pass&mode=LoginPaused")).body;
  EXPECT_NE(page.find("（あと 1 秒）を過ぎてから、もう一度お試しください。"), std::string::npos) << page;
  EXPECT_NE(page.find(kPortalLink), std::string::npos);
  // The session goes on meanwhile.
  EXPECT_EQ(Page("/index.html?system=Pass&mode=ShowMgr", token)
                .rfind("<html><head><title>Pass</title></head>\r\n\r\n<frameset ", 0),
            0u);

  usleep(1100 * 1000);
  // After the pause one more wrong password doubles it.
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=guess"), paused);
  usleep(1100 * 1000);
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=open-sesame"), paused);
  usleep(1000 * 1000);
  std::string next = Login("open-sesame");
  EXPECT_EQ(next.size(), 100u);
  // A right one starts the count afresh.
  EXPECT_EQ(Post("system=Pass&mode=login&rootpass=guess"), failed);
}

// A form sent after the session ended (15 minutes unused, a logoff, a
// restart) is answered with the page that says so, never with silence.
TEST_F(PassHttpTest, FormWithoutSessionIsAnsweredWithTheErrorPage) {
  const std::string item = "system=Pass&mode=CreateNewItem&ItemName=Mail&Dir=00000000&ID=a&Password=b&URL=&Memo=&Icon=";
  for (const std::string& token : {std::string(), std::string(100, 'x')}) {
    Answer answer = Split(Post(item, token));
    EXPECT_EQ(answer.status, "HTTP/1.0 400 Bad Request") << token;
    EXPECT_NE(answer.body.find("ログイン"), std::string::npos) << answer.body;
  }
  EXPECT_FALSE(portal.Has("QuintabelleData/PasswordMgr.log"));
}

// The copy reaches the clipboard with the characters the user typed, and
// leaves it again after the set delay; meanwhile the server serves.
class PassClipboardTest : public PassHttpTest {
 protected:
  void SetUp() override {}
  // Waits up to timeoutMs for the file to hold text; true when it did.
  bool Holds(const std::string& file, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
      if (portal.Has(file) && portal.Read(file) == text) return true;
      usleep(50 * 1000);
    }
    return false;
  }
};

TEST_F(PassClipboardTest, TheCopyCarriesCharactersAndIsClearedAfterTheDelay) {
  ServerOptions options;
  options.clipboardCommand = "tee " + portal.Path() + "/clip.txt";
  Start(options, "ClipboardClearSeconds=1\r\n");
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  // The browser sends ü and é, which Shift-JIS lacks, as references.
  std::string hash = CreateItem(token, "Mail", "&ID=a&Password=M%26%23252%3Bller-%26%23233%3B1&URL=");
  ASSERT_EQ(hash.size(), 8u);
  ASSERT_EQ(Copy("pass", hash, token), kNoContent);
  EXPECT_EQ(portal.Read("clip.txt"), std::string("M\xC3\xBCller-\xC3\xA9" "1"));
  // The server does not wait for the clearing.
  EXPECT_EQ(Split(GetPage("/index.html")).status, "HTTP/1.0 200 OK");
  usleep(600 * 1000);
  EXPECT_EQ(portal.Read("clip.txt"), std::string("M\xC3\xBCller-\xC3\xA9" "1"));
  // With a command of one's own, the clearing runs it with no input.
  EXPECT_TRUE(Holds("clip.txt", "", 2000));
}

TEST_F(PassClipboardTest, ADesktopClipboardIsClearedOnlyWhileItHoldsTheCopy) {
  // A stand-in for xclip: "-o" prints the clipboard, otherwise its input
  // becomes the clipboard.
  portal.Write("bin/xclip",
               "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = -o ] && exec cat \"$QB_FAKE_CLIPBOARD\"; done\n"
               "cat > \"$QB_FAKE_CLIPBOARD\"\n");
  ASSERT_EQ(chmod((portal.Path() + "/bin/xclip").c_str(), 0755), 0);
  ServerOptions options;
  options.environment = {"PATH=" + portal.Path() + "/bin:" + getenv("PATH"), "DISPLAY=:97", "WAYLAND_DISPLAY=",
                         "QB_FAKE_CLIPBOARD=" + portal.Path() + "/board.txt"};
  Start(options, "ClipboardClearSeconds=1\r\n");
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);

  ASSERT_EQ(Copy("pass", hash, token), kNoContent);
  EXPECT_EQ(portal.Read("board.txt"), "p&w");
  EXPECT_TRUE(Holds("board.txt", "", 2500));

  // What the user copied since stays.
  ASSERT_EQ(Copy("id", hash, token), kNoContent);
  EXPECT_EQ(portal.Read("board.txt"), Utf8(u8"山田"));
  portal.Write("board.txt", "copied later");
  usleep(1800 * 1000);
  EXPECT_EQ(portal.Read("board.txt"), "copied later");
}

// A copy that reached no clipboard is answered as the failure it is, with
// the page that says what to install.
class FailedCopyTest : public PassClipboardTest {
 protected:
  void ExpectCopyFails(const ServerOptions& options) {
    Start(options);
    std::string token = Login("open-sesame");
    ASSERT_EQ(token.size(), 100u);
    std::string hash = CreateMailItem(token);
    ASSERT_EQ(hash.size(), 8u);
    Answer answer = Split(Copy("pass", hash, token));
    EXPECT_EQ(answer.status, "HTTP/1.0 500 Internal Server Error");
    EXPECT_EQ(answer.headers["Content-Length"], std::to_string(answer.body.size()));
    for (const char* part : {"何もコピーされていません。", "wl-copy", "xclip", "xsel", "--clipboard-command"})
      EXPECT_NE(answer.body.find(part), std::string::npos) << part;
  }
};

TEST_F(FailedCopyTest, NoDesktopHelper) {
  ServerOptions options;
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  ExpectCopyFails(options);
}

TEST_F(FailedCopyTest, TheHelperFails) {
  portal.Write("bin/refuse", "#!/bin/sh\ncat >/dev/null\nexit 1\n");
  ASSERT_EQ(chmod((portal.Path() + "/bin/refuse").c_str(), 0755), 0);
  ServerOptions options;
  options.clipboardCommand = portal.Path() + "/bin/refuse";
  ExpectCopyFails(options);
}

// A clipboard helper that hangs holds up no other answer: the copy and the
// clearing run apart from the server's loop, which ends them after their
// time limit.
class HangingClipboardTest : public PassClipboardTest {
 protected:
  void StartWithHelper() {
    // Takes the copy into clip.txt; hangs on empty input (the clearing),
    // and on any input once hang-copy exists. Each run notes its id.
    portal.Write("bin/clip",
                 "#!/bin/sh\necho $$ >> \"$QB_DIR/pids\"\n"
                 "[ -e \"$QB_DIR/hang-copy\" ] && exec sleep 60\n"
                 "input=$(cat)\n[ -z \"$input\" ] && exec sleep 60\n"
                 "printf %s \"$input\" > \"$QB_DIR/clip.txt\"\n");
    ASSERT_EQ(chmod((portal.Path() + "/bin/clip").c_str(), 0755), 0);
    ServerOptions options;
    options.clipboardCommand = portal.Path() + "/bin/clip";
    options.environment = {"QB_DIR=" + portal.Path()};
    Start(options, "ClipboardClearSeconds=1\r\n");
  }
  // Milliseconds the page takes to come, with its status.
  int64_t TimedPage(std::string& status) {
    int64_t start = NowMs();
    status = Split(GetPage("/index.html")).status;
    return NowMs() - start;
  }
  static int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
  }
  // True when every helper run has ended (gone, or left unreaped by a
  // parent that is gone too).
  bool HelpersEnded() {
    std::istringstream pids(portal.Has("pids") ? portal.Read("pids") : "");
    for (std::string pid; pids >> pid;) {
      std::ifstream stat("/proc/" + pid + "/stat");
      std::string line;
      if (std::getline(stat, line) && line.find(") Z ") == std::string::npos) return false;
    }
    return true;
  }
};

TEST_F(HangingClipboardTest, RequestsDuringTheClearingAreAnsweredAtOnce) {
  StartWithHelper();
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);
  ASSERT_EQ(Copy("pass", hash, token), kNoContent);
  EXPECT_EQ(portal.Read("clip.txt"), "p&w");
  // From before the clearing is due until its helper's time is up: the
  // helper hangs all along, the server answers throughout. (Waiting for
  // the hung helper took 3 s per answer before.)
  int64_t slowest = 0;
  for (int elapsed = 0; elapsed < 3500; elapsed += 100) {
    std::string status;
    slowest = std::max(slowest, TimedPage(status));
    ASSERT_EQ(status, "HTTP/1.0 200 OK");
    usleep(100 * 1000);
  }
  EXPECT_LT(slowest, 1000);
  // The hung helper was ended after its limit.
  for (int waited = 0; waited < 3000 && !HelpersEnded(); waited += 100) usleep(100 * 1000);
  EXPECT_TRUE(HelpersEnded()) << portal.Read("pids");
}

TEST_F(HangingClipboardTest, AHangingCopyHoldsUpOnlyItsOwnAnswer) {
  StartWithHelper();
  std::string token = Login("open-sesame");
  ASSERT_EQ(token.size(), 100u);
  std::string hash = CreateMailItem(token);
  ASSERT_EQ(hash.size(), 8u);
  portal.Write("hang-copy", "");
  std::string copied;
  std::thread copy([&] { copied = Copy("pass", hash, token); });
  usleep(200 * 1000);
  // The copy's helper hangs meanwhile; other requests are answered.
  std::string status;
  EXPECT_LT(TimedPage(status), 1000);
  EXPECT_EQ(status, "HTTP/1.0 200 OK");
  copy.join();
  // Its time up, the copy is ended and answered as a failure.
  Answer answer = Split(copied);
  EXPECT_EQ(answer.status, "HTTP/1.0 500 Internal Server Error");
  EXPECT_NE(answer.body.find("何もコピーされていません。"), std::string::npos);
  EXPECT_FALSE(portal.Has("clip.txt"));
  for (int waited = 0; waited < 3000 && !HelpersEnded(); waited += 100) usleep(100 * 1000);
  EXPECT_TRUE(HelpersEnded()) << portal.Read("pids");
  // The next copy that works is answered as ever.
  std::remove(portal.In("hang-copy").c_str());
  EXPECT_EQ(Copy("id", hash, token), kNoContent);
  EXPECT_EQ(portal.Read("clip.txt"), Utf8(u8"山田"));
}

}  // namespace
}  // namespace qbtest
