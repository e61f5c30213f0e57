// Links that someone else may have put in the portal: nothing the server
// writes goes through a symbolic or hard link to a file outside, and no
// other name of the settings file or of a store (a hard link) is served.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "portal_server.h"

namespace qbtest {
namespace {

enum class Link { Symbolic, Hard };

const char* NameOf(Link kind) { return kind == Link::Symbolic ? "symbolic link" : "hard link"; }

// Makes name (in folder) a link of the kind to target; false (with the
// reason in error) where this system or file system has no such link.
bool MakeLink(Link kind, const std::string& target, const std::string& name, std::string& error) {
  std::error_code code;
  if (kind == Link::Symbolic)
    std::filesystem::create_symlink(NativePath(target), NativePath(name), code);
  else
    std::filesystem::create_hard_link(NativePath(target), NativePath(name), code);
  error = code.message();
  return !code;
}

bool IsSymlink(const std::string& path) {
  std::error_code code;
  return std::filesystem::is_symlink(NativePath(path), code);
}

class FileLinksTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n<memo_show>\n</body></html>\n");
    outside.Write("victim.txt", kVictim);
  }
  std::string Post(const std::string& body) { return PostTo("/index.html", body); }
  // Links name (in the portal) to the victim outside; skips the test where
  // the link cannot be made.
  bool LinkToVictim(Link kind, const std::string& name) {
    std::string error;
    if (MakeLink(kind, outside.In("victim.txt"), portal.In(name), error)) return true;
    ADD_FAILURE() << "cannot make a " << NameOf(kind) << " " << name << ": " << error;
    return false;
  }

  const std::string kVictim = "the victim's own text\n";
  TempFolder outside{"qb-outside"};
};

// The scratch name "tmp" linked to a file outside after the server
// started: a page too large for memory is sent whole, and the file outside
// keeps its text.
TEST_F(FileLinksTest, LargePageNeverWritesThroughALinkNamedTmp) {
  const std::string filler(700000, 'a');
  portal.Write("big.html", "<!--qb-->" + filler + "<memo_show>" + filler + "<memo_show>");
  portal.Write("secret memo.txt", "memo");
  StartServer();
  const std::string list =
      "<a href=\"./big.html?system=Memo&mode=show&name=secret%20memo.txt\" target=\"_blank\">secret memo.txt</a>"
      "<br>\r\n";
  const std::string expected = "<!--qb-->" + filler + "<memo_show>" + list + filler + "<memo_show>" + list;
  ASSERT_EQ(Split(GetPage("/index.html")).status, "HTTP/1.0 200 OK");
  for (Link kind : {Link::Symbolic, Link::Hard}) {
    std::filesystem::remove(NativePath(portal.In("tmp")));
    if (!LinkToVictim(kind, "tmp")) continue;
    Answer page = Split(GetPage("/big.html"));
    EXPECT_EQ(page.status, "HTTP/1.0 200 OK") << NameOf(kind);
    EXPECT_TRUE(page.body == expected) << NameOf(kind) << ": the page differs, " << page.body.size() << " bytes";
    // Compared without printing: a victim written over holds the page.
    EXPECT_TRUE(outside.Read("victim.txt") == kVictim) << NameOf(kind) << ": the file outside was written";
  }
  // The spilled copy left nothing behind in the data folder either (the
  // empty ToDo store is made at start). Windows removes a file that is
  // deleted on close only when the server closes it, which may come just
  // after the client has read the last byte: allow it a moment.
  const std::vector<std::string> clean = {"Icon", "ToDo.log"};
  std::vector<std::string> left;
  for (int waited = 0; waited <= 2000; waited += 50) {
    left.clear();
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(portal.In("QuintabelleData"))))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    if (left == clean) break;
    SleepMs(50);
  }
  EXPECT_EQ(left, clean);
}

// A store, a diary and a memo saved through a name where a link stands:
// the link itself is replaced by the saved file, and the file outside
// keeps its text.
TEST_F(FileLinksTest, SavesReplaceALinkAndNeverWriteItsTarget) {
  const struct {
    const char* what;
    const char* file;
    const char* form;
    const char* saved;  // a text the saved file holds
    const char* next;   // the page the answer sends the browser to
  } cases[] = {
      {"ToDo store", "QuintabelleData/ToDo.log",
       "system=ToDo&mode=regist&table=WRITE1&comment=NEWTODO&color=%23000000&icon=", "NEWTODO", "index.html"},
      {"diary", "QuintabelleData/202405.log", "system=Cale&mode=regist&year=2024&month=5&day=5&comment=NEWDAY",
       "NEWDAY", "index.html"},
      {"memo", "linked.txt", "system=Memo&mode=rewrite&name=linked.txt&subject=linked.txt&comment=NEWMEMO", "NEWMEMO",
       "index.html?system=Memo&mode=show&name=linked.txt"},
  };
  StartServer();
  for (Link kind : {Link::Symbolic, Link::Hard}) {
    for (const auto& c : cases) {
      std::filesystem::remove(NativePath(portal.In(c.file)));
      if (!LinkToVictim(kind, c.file)) continue;
      EXPECT_EQ(Post(c.form), Redirect(c.next)) << c.what << ", " << NameOf(kind);
      EXPECT_EQ(outside.Read("victim.txt"), kVictim) << c.what << ", " << NameOf(kind);
      EXPECT_FALSE(IsSymlink(portal.In(c.file))) << c.what;
      EXPECT_NE(portal.Read(c.file).find(c.saved), std::string::npos) << c.what << ", " << NameOf(kind);
    }
  }
}

// A case-blind passthrough mount (FUSE, tests/support/case_blind_fs.py)
// of a prepared portal, as a vfat or exFAT stick would hold it.
class CaseBlindDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.Write("index.html", "plain page");
    source.Write("Quintabelle.ini", "");
    source.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nsecret\r\n<--EOM-->\r\n");
    source.Write("QuintabelleData/PasswordMgr.log", "cipher text");
    source.Write("QuintabelleData/202405.log", "diary");
    source.Write("QuintabelleData/Icon/a.png", kIcon);
    std::string reason = Mount();
    if (!reason.empty()) GTEST_SKIP() << "no case-blind mount: " << reason;
  }
  void TearDown() override {
    server.Stop();
    Unmount();
  }

  // Empty when the mount stands; else why it could not be made.
  std::string Mount() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse cannot be opened";
    // Debian's Python, where python3-fusepy installs its module.
    std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::string script = std::string(QB_SOURCE_DIR) + "/tests/support/case_blind_fs.py";
    std::string log = source.In("fs.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string root = source.Path() + "/";
    std::vector<std::string> args = {python, script, root, mount.Path()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int failed = posix_spawnp(&fs_, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return python + " cannot be started";
    for (int tries = 0; tries < 100; ++tries) {
      if (Mounted()) return "";
      int status = 0;
      if (::waitpid(fs_, &status, WNOHANG) == fs_) {
        fs_ = -1;
        std::string said = source.Read("fs.log");
        return said.empty() ? std::string("the file system ended at once") : said.substr(said.size() > 300 ? said.size() - 300 : 0);
      }
      ::usleep(50 * 1000);
    }
    Unmount();
    return "the mount did not appear within 5 s";
  }
  bool Mounted() const {
    struct stat inside, above;
    return ::stat(mount.Path().c_str(), &inside) == 0 && ::stat((mount.Path() + "/..").c_str(), &above) == 0 &&
           inside.st_dev != above.st_dev;
  }
  void Unmount() {
    if (fs_ < 0) return;
    // The file system unmounts when told to end; a lazy unmount makes sure.
    ::kill(fs_, SIGTERM);
    ::waitpid(fs_, nullptr, 0);
    fs_ = -1;
    if (Mounted()) ::umount2(mount.Path().c_str(), MNT_DETACH);
  }

  const std::string kIcon = "\x89PNG\r\n\x1a\n";
  TempFolder source{"qb-source"};
  TempFolder mount{"qb-mount"};
  ServerProcess server;
  pid_t fs_ = -1;
};

// Each spelling of a private file reaches it on such a disk: none is
// served. Pages and icons are, in any spelling.
TEST_F(CaseBlindDiskTest, PrivateFilesAreNotFoundInAnyLetterCase) {
  int port = FreePort();
  source.Write("Quintabelle.ini", SettingsText(mount.Path(), port));
  ASSERT_TRUE(server.Start(mount.Path(), port)) << server.Stderr();
  const struct {
    const char* path;
    const char* status;
  } cases[] = {
      {"/quintabelledata/ToDo.log", "HTTP/1.0 404 Not Found"},
      {"/QUINTABELLEDATA/TODO.LOG", "HTTP/1.0 404 Not Found"},
      {"/Quintabelledata/PasswordMgr.log", "HTTP/1.0 404 Not Found"},
      {"/quintabelleDATA/202405.log", "HTTP/1.0 404 Not Found"},
      {"/QuintabelleData/ToDo.log", "HTTP/1.0 404 Not Found"},
      {"/quintabelle.ini", "HTTP/1.0 404 Not Found"},
      {"/QUINTABELLE.INI", "HTTP/1.0 404 Not Found"},
      {"/INDEX.HTML", "HTTP/1.0 200 OK"},
      {"/QuintabelleData/Icon/a.png", "HTTP/1.0 200 OK"},
      {"/quintabelledata/ICON/a.png", "HTTP/1.0 200 OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(Get(port, c.path)).status, c.status) << c.path;
  // An icon in another spelling is still sent as an image.
  EXPECT_EQ(Split(Get(port, "/quintabelledata/ICON/a.png")).headers["Content-Type"], "image/png");
}

// Another name of the settings file or of a store, made in the portal, is
// not found; the data folder's own files stay unreachable by any name.
TEST_F(FileLinksTest, HardLinksToPrivateFilesAreNotFound) {
  portal.Write("QuintabelleData/ToDo.log", "11111111\r\nd1\r\n\r\nFFFFFF\r\nWRITE1\r\nsecret\r\n<--EOM-->\r\n");
  portal.Write("QuintabelleData/202405.log", "diary");
  portal.Write("QuintabelleData/Icon/a.png", "\x89PNG\r\n\x1a\n");
  StartServer();
  const struct {
    const char* target;
    const char* name;
    const char* status;
  } cases[] = {
      {"Quintabelle.ini", "settings.html", "HTTP/1.0 404 Not Found"},
      {"Quintabelle.ini", "sub/copy.ini", "HTTP/1.0 404 Not Found"},
      {"QuintabelleData/ToDo.log", "todo.txt", "HTTP/1.0 404 Not Found"},
      {"QuintabelleData/202405.log", "sub/diary.txt", "HTTP/1.0 404 Not Found"},
      // An icon is no secret: another name of it is a page like any other.
      {"QuintabelleData/Icon/a.png", "icon.png", "HTTP/1.0 200 OK"},
  };
  portal.Write("sub/index.html", "sub");
  for (const auto& c : cases) {
    std::string error;
    if (!MakeLink(Link::Hard, portal.In(c.target), portal.In(c.name), error)) {
      ADD_FAILURE() << "cannot make a hard link " << c.name << ": " << error;
      continue;
    }
    EXPECT_EQ(Split(GetPage(std::string("/") + c.name)).status, c.status) << c.name;
  }
  // The settings tool replaces the settings file by a new one: its new
  // identity counts from then on.
  portal.Write("new.ini", portal.Read("Quintabelle.ini"));
  std::filesystem::rename(NativePath(portal.In("new.ini")), NativePath(portal.In("Quintabelle.ini")));
  std::string error;
  ASSERT_TRUE(MakeLink(Link::Hard, portal.In("Quintabelle.ini"), portal.In("again.html"), error)) << error;
  EXPECT_EQ(Split(GetPage("/again.html")).status, "HTTP/1.0 404 Not Found");
  // Left as it is: a hard link made to a file outside the portal is that
  // file's name in the portal, and served.
  ASSERT_TRUE(MakeLink(Link::Hard, outside.In("victim.txt"), portal.In("shared.txt"), error)) << error;
  EXPECT_EQ(Split(GetPage("/shared.txt")).body, kVictim);
}

}  // namespace
}  // namespace qbtest
