// The settings tool's command line: what it writes into the settings file
// and the autostart entry, what it refuses, and that the server takes the
// written settings.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server_fixture.h"

namespace qbtest {
namespace {

// Holds one run of the tool. status stays -1 when the process could not be started. out and err
// hold what it wrote to stdout and stderr.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Declared ahead of the fixture because EntryFile calls it before its definition further down.
std::string WineStartupFolder();

// A folder for one case: the settings file, a home folder and a config
// folder of the user's own, so the real autostart folder is never touched.
class ConfigTool : public ::testing::Test {
 protected:
  // Every path used in a case lies inside that case's own folder.
  std::string Settings() const { return dir.In("Quintabelle.ini"); }
  std::string EntryPath() const { return dir.In("config/autostart/Quintabelle.desktop"); }
  // The Windows tool under Wine makes its shortcut in the Wine prefix's
  // Startup folder instead: the file here, and the path as the tool says it.
  bool WindowsTool() const { return ConfigBinary().find(".exe") != std::string::npos; }
  // Where the entry file really lies: the .lnk in Wine's Startup folder, or the .desktop file
  // under the case's config folder.
  std::string EntryFile() const { return WindowsTool() ? WineStartupFolder() + "/Quintabelle.lnk" : EntryPath(); }
  // Turns a prefix path into the drive form the tool prints. For "/p/drive_c/users/u", "/drive_c/"
  // is found at index 2, and substr(2 + 8) keeps "/users/u", giving "C:/users/u".
  std::string EntryShown() const {
    std::string file = EntryFile();
    size_t drive = file.find("/drive_c/");
    return WindowsTool() && drive != std::string::npos ? "C:" + file.substr(drive + 8) : file;
  }
  // The server binary expected beside the tool: "/b/quintabelle-config" gives "/b/quintabelle".
  // With no "/" at all, npos + 1 is 0 and only "quintabelle" is left.
  std::string ServerPath() const {
    std::string tool = ConfigBinary();
    return tool.substr(0, tool.find_last_of('/') + 1) + "quintabelle";
  }

  // Runs the tool in the case's folder, with no display.
  ToolRun Run(std::vector<std::string> args, bool withConfigHome = true, std::string configHome = "") {
    // The command words for the binary are put before the options, so argv[0] is the first of
    // them.
    std::vector<std::string> command = CommandOf(ConfigBinary());
    args.insert(args.begin(), command.begin(), command.end());
    // The environment is built from nothing: only PATH, HOME inside the case folder, the Wine
    // variables when they are set, and optionally XDG_CONFIG_HOME. No DISPLAY is passed. With
    // configHome left empty, the case's config folder is used.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.In("home")};
    // Wine's own settings: which prefix, and quiet.
    for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    if (withConfigHome) env.push_back("XDG_CONFIG_HOME=" + (configHome.empty() ? dir.In("config") : configHome));
    // argv and envp point into the strings held by args and env, so those vectors must not change
    // until the spawn is done.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string outPath = dir.In(".out"), errPath = dir.In(".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is /dev/null. stdout and stderr go to files that are truncated on each run and read
    // back after the wait.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A glibc extension: the child starts in the case folder, so relative options such as "my
    // settings/Q.ini" are resolved there.
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    ToolRun run;
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails, status stays -1 and both outputs stay empty.
    if (rc != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit gives its code; a signal gives 128 plus its number, so SIGSEGV (11) gives 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = dir.Read(".out");
    run.err = dir.Read(".err");
    return run;
  }

  TempDir dir{"qb-config"};
};

// CRLF text with a comment, a SYSTEM section holding both keys plus another key, a blank line, and
// a second section with its own HTTP_PORT. The tool may change only the two SYSTEM keys.
const char kOtherLines[] =
    "; my portal\r\n"
    "[SYSTEM]\r\n"
    "MY_PORTAL_DIR=/old/portal\r\n"
    "HTTP_PORT=8080\r\n"
    "OTHER=kept\r\n"
    "\r\n"
    "[CUSTOMTAG]\r\n"
    "QUINTABELLE=<!--qb-->\r\n"
    "HTTP_PORT=not ours\r\n";

TEST_F(ConfigTool, WritesBothKeysAndKeepsEveryOtherLine) {
  dir.Write("Quintabelle.ini", kOtherLines);
  // The folder contains a space and is expected back unquoted in the file.
  ToolRun run = Run({"--settings", Settings(), "--port", "8123", "--portal-dir", "/srv/new portal"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("Quintabelle.ini"),
            "; my portal\r\n"
            "[SYSTEM]\r\n"
            "MY_PORTAL_DIR=/srv/new portal\r\n"
            "HTTP_PORT=8123\r\n"
            "OTHER=kept\r\n"
            "\r\n"
            "[CUSTOMTAG]\r\n"
            "QUINTABELLE=<!--qb-->\r\n"
            "HTTP_PORT=not ours\r\n");
  EXPECT_FALSE(dir.Has("config/autostart")) << "no --startup: the entry is left alone";
}

TEST_F(ConfigTool, AMissingOptionKeepsItsKey) {
  dir.Write("Quintabelle.ini", kOtherLines);
  // Only the port is given, so MY_PORTAL_DIR keeps "/old/portal". The second run gives only the
  // folder, so the port stays 81.
  ASSERT_EQ(Run({"--settings", Settings(), "--port", "81"}).status, 0);
  std::string text = dir.Read("Quintabelle.ini");
  EXPECT_NE(text.find("MY_PORTAL_DIR=/old/portal\r\nHTTP_PORT=81\r\n"), std::string::npos) << text;

  ASSERT_EQ(Run({"--settings", Settings(), "--portal-dir", "rel/portal"}).status, 0);
  text = dir.Read("Quintabelle.ini");
  EXPECT_NE(text.find("MY_PORTAL_DIR=rel/portal\r\nHTTP_PORT=81\r\n"), std::string::npos) << text;
}

TEST_F(ConfigTool, EmptyFolderWritesExe) {
  dir.Write("Quintabelle.ini", kOtherLines);
  // An empty folder option is written as the word "exe".
  ASSERT_EQ(Run({"--settings", Settings(), "--portal-dir", ""}).status, 0);
  EXPECT_NE(dir.Read("Quintabelle.ini").find("\r\nMY_PORTAL_DIR=exe\r\n"), std::string::npos);
}

TEST_F(ConfigTool, MissingFileIsCreatedWithTheSystemSection) {
  // With no file there, only the SYSTEM section is written: the folder line first, then the port
  // line.
  ToolRun run = Run({"--settings", Settings(), "--port", "65535", "--portal-dir", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("Quintabelle.ini"), "[SYSTEM]\r\nMY_PORTAL_DIR=exe\r\nHTTP_PORT=65535\r\n");
}

// The port is checked as the dialog checks its field.
struct PortCase {
  const char* text;
  const char8_t* message;  // nullptr: accepted, as the dialog says it
  // The value expected after HTTP_PORT= when the port is accepted. Spaces, a "+" and leading zeros
  // are dropped, so " 080 " is written as 80.
  const char* written;
};

// Two messages are expected: text that is no integer ("", "-", "0x50", "8 0"), and an integer out
// of range. "-80" and the twenty-digit number count as integers that are out of range.
const PortCase kPorts[] = {
    {"1", nullptr, "1"},
    {"65535", nullptr, "65535"},
    {" 080 ", nullptr, "80"},
    {"+443", nullptr, "443"},
    {"", u8"整数を入力してください。", nullptr},
    {"abc", u8"整数を入力してください。", nullptr},
    {"80a", u8"整数を入力してください。", nullptr},
    {"8 0", u8"整数を入力してください。", nullptr},
    {"-", u8"整数を入力してください。", nullptr},
    {"0x50", u8"整数を入力してください。", nullptr},
    {"0", u8"1 から 65535 までの整数を入力してください。", nullptr},
    {"65536", u8"1 から 65535 までの整数を入力してください。", nullptr},
    {"-80", u8"1 から 65535 までの整数を入力してください。", nullptr},
    {"99999999999999999999", u8"1 から 65535 までの整数を入力してください。", nullptr},
};

TEST_F(ConfigTool, PortIsCheckedAndARefusedOneWritesNothing) {
  dir.Write("Quintabelle.ini", kOtherLines);
  for (const PortCase& c : kPorts) {
    SCOPED_TRACE(std::string("port \"") + c.text + "\"");
    // Every run also asks for the autostart entry, so a refused port must leave no entry behind
    // either.
    ToolRun run = Run({"--settings", Settings(), "--port", c.text, "--portal-dir", "/p",
                       "--startup", "on"});
    std::string text = dir.Read("Quintabelle.ini");
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(text.find(std::string("\r\nHTTP_PORT=") + c.written + "\r\n"), std::string::npos);
      // It says what it wrote.
      EXPECT_EQ(run.out, "quintabelle-config: wrote HTTP_PORT=" + std::string(c.written) +
                             " and MY_PORTAL_DIR=/p to " + Settings() +
                             "\nquintabelle-config: wrote the autostart entry " + EntryShown() + "\n");
      // The file is reset and the entry removed, so the next case starts again from kOtherLines
      // with no entry.
      dir.Write("Quintabelle.ini", kOtherLines);
      std::remove(EntryFile().c_str());
      continue;
    }
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "quintabelle-config: " + Utf8(c.message) + "\n");
    EXPECT_EQ(run.out, "");
    // A refused port leaves the file byte for byte as it was.
    EXPECT_EQ(text, kOtherLines);
    EXPECT_FALSE(dir.Has("config/autostart/Quintabelle.desktop"));
  }
}

TEST_F(ConfigTool, FolderWithALineBreakIsRefused) {
  dir.Write("Quintabelle.ini", kOtherLines);
  // The line break would begin a new section line inside the file. It is refused, and the file
  // stays unchanged.
  ToolRun run = Run({"--settings", Settings(), "--portal-dir", "/p\n[CUSTOMTAG]"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, Utf8(u8"quintabelle-config: フォルダの名前に改行は使えません。\n"));
  EXPECT_EQ(dir.Read("Quintabelle.ini"), kOtherLines);
}

TEST_F(ConfigTool, AutostartEntryIsCreatedOverwrittenAndRemoved) {
  // Given --settings, the entry passes the file's absolute path to the
  // server, so it finds the same file from whatever folder it starts in.
  ToolRun run = Run({"--settings", "my settings/Q.ini", "--startup", "on"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The path is quoted in Exec because it contains a space.
  std::string expected = "[Desktop Entry]\nType=Application\nName=Quintabelle\nExec=" +
                         ServerPath() + " --settings \"" + dir.In("my settings/Q.ini") +
                         "\"\nTerminal=false\n";
  EXPECT_EQ(dir.Read("config/autostart/Quintabelle.desktop"), expected);
  EXPECT_FALSE(dir.Has("my settings")) << "no settings option: the file is not touched";

  dir.Write("config/autostart/Quintabelle.desktop", "[Desktop Entry]\nExec=/old/quintabelle\n");
  // Without --settings, the old entry is overwritten by one whose Exec names only the server.
  ASSERT_EQ(Run({"--startup", "on"}).status, 0);
  EXPECT_EQ(dir.Read("config/autostart/Quintabelle.desktop"),
            "[Desktop Entry]\nType=Application\nName=Quintabelle\nExec=" + ServerPath() +
                "\nTerminal=false\n");

  ToolRun off = Run({"--startup", "off"});
  ASSERT_EQ(off.status, 0);
  EXPECT_EQ(off.out, "quintabelle-config: removed the autostart entry " + EntryPath() + "\n");
  EXPECT_FALSE(dir.Has("config/autostart/Quintabelle.desktop"));
  // Removing an entry that is already gone still exits with 0 and says so on stdout.
  ToolRun again = Run({"--startup", "off"});
  EXPECT_EQ(again.status, 0) << "nothing to remove is no failure: " << again.err;
  EXPECT_EQ(again.out, "quintabelle-config: no autostart entry to remove\n");
}

// Names from the command line and the environment are UTF-8, as the
// desktop gives them: a Japanese folder is found and made under its own
// name, and the entry, a UTF-8 file, names it the same way.
TEST_F(ConfigTool, JapaneseFolderNamesStayAsTheDesktopWritesThem) {
  // Utf8 turns the u8 literal into a plain std::string of the same bytes.
  const std::string folder = Utf8(u8"写真");
  dir.Write(folder + "/Q.ini", "[SYSTEM]\r\nHTTP_PORT=8080\r\n");
  // The config home is passed explicitly, inside the Japanese folder.
  ToolRun run = Run({"--settings", folder + "/Q.ini", "--port", "8123", "--startup", "on"}, true,
                    dir.In(folder + "/config"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.Read(folder + "/Q.ini").find("HTTP_PORT=8123"), std::string::npos);
  std::string expected = "[Desktop Entry]\nType=Application\nName=Quintabelle\nExec=" + ServerPath() +
                         " --settings " + dir.In(folder + "/Q.ini") + "\nTerminal=false\n";
  EXPECT_EQ(dir.Read(folder + "/config/autostart/Quintabelle.desktop"), expected);
}

TEST_F(ConfigTool, AutostartFolderDefaultsToTheHomeConfig) {
  // With XDG_CONFIG_HOME unset, the entry goes under HOME/.config/autostart, and the case's config
  // folder is never made.
  ASSERT_EQ(Run({"--startup", "on"}, /*withConfigHome=*/false).status, 0);
  EXPECT_TRUE(dir.Has("home/.config/autostart/Quintabelle.desktop"));
  EXPECT_FALSE(dir.Has("config"));
}

TEST_F(ConfigTool, WithoutDisplayAndOptionsPrintsUsageAndWritesNothing) {
  // --settings alone, with no display, prints usage, fails, and creates no file.
  ToolRun run = Run({"--settings", Settings()});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("usage: quintabelle-config"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.Has("Quintabelle.ini"));

  // A --startup value other than on or off is rejected with usage, and no config folder is made.
  ToolRun bad = Run({"--startup", "maybe"});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("usage:"), std::string::npos);
  EXPECT_FALSE(dir.Has("config"));
}

// The user's Startup folder in the Wine prefix ("StartUp" there), or "".
std::string WineStartupFolder() {
  // The result is empty when WINEPREFIX is unset or the user has no passwd entry. Otherwise the
  // first of the two spellings that exists is returned.
  const char* prefix = std::getenv("WINEPREFIX");
  const struct passwd* user = getpwuid(getuid());
  if (prefix == nullptr || user == nullptr) return std::string();
  std::string programs = std::string(prefix) + "/drive_c/users/" + user->pw_name +
                         "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
  for (const char* name : {"Startup", "StartUp"}) {
    std::string folder = programs + "/" + name;
    if (access(folder.c_str(), F_OK) == 0) return folder;
  }
  return std::string();
}

TEST_F(ConfigTool, WindowsShortcutIsMadeInTheStartupFolderAndRemoved) {
  // The test only runs when the tool's binary name contains ".exe".
  if (ConfigBinary().find(".exe") == std::string::npos) GTEST_SKIP() << "the Windows tool under Wine only";
  std::string folder = WineStartupFolder();
  ASSERT_FALSE(folder.empty()) << "no Startup folder in the Wine prefix";
  std::string shortcut = folder + "/Quintabelle.lnk";
  // A shortcut left from an earlier run is removed first, so its presence afterwards proves this
  // run made it.
  unlink(shortcut.c_str());
  ToolRun on = Run({"--settings", Settings(), "--port", "8123", "--startup", "on"});
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_NE(dir.Read("Quintabelle.ini").find("HTTP_PORT=8123"), std::string::npos);
  std::ifstream in(shortcut, std::ios::binary);
  std::string link((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A shell link: its header size and class id, then the target in it.
  ASSERT_GE(link.size(), 76u);
  // The first four bytes hold the header size, 0x4C, which is 76, stored little-endian. That is
  // why the file must be at least 76 bytes.
  EXPECT_EQ(link.substr(0, 4), std::string("\x4C\0\0\0", 4));
  EXPECT_NE(link.find("quintabelle.exe"), std::string::npos);
  ToolRun off = Run({"--settings", Settings(), "--startup", "off"});
  ASSERT_EQ(off.status, 0) << off.err;
  // access fails once the shortcut has been removed.
  EXPECT_NE(access(shortcut.c_str(), F_OK), 0);
}

TEST_F(ConfigTool, ServerListensOnTheWrittenPort) {
  // A free port is written into the settings, and the page served from the written folder shows
  // the server used both keys.
  int port = FreePort();
  dir.Write("portal/index.html", "written settings work");
  ToolRun run = Run({"--settings", Settings(), "--port", std::to_string(port), "--portal-dir",
                     dir.In("portal")});
  ASSERT_EQ(run.status, 0) << run.err;
  ServerProcess server;
  ServerOptions options;
  // The server is pointed at the file the tool wrote, starting in the case folder.
  options.settingsPath = Settings();
  options.workingFolder = dir.Path();
  ASSERT_TRUE(server.Start(dir.In("portal"), port, options)) << server.Stderr();
  Answer answer = Split(Get(port, "/index.html"));
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(answer.body, "written settings work");
}

}  // namespace
}  // namespace qbtest
