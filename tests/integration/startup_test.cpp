// Start-up: settings, single instance, failures that end the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "portal_server.h"

namespace qbtest {
namespace {

// The settings path points into a fresh empty folder, so no file is there: the server must exit
// with status 1 and print exactly the two-line message, nothing more.
TEST(Startup, MissingSettingsFileEndsWithItsMessage) {
  TempFolder portal;
  ServerProcess server;
  ServerOptions options;
  // The server ends before it ever listens, so Start must not wait for the port to open.
  options.waitForPort = false;
  options.settingsPath = portal.Path() + "/Quintabelle.ini";
  ASSERT_TRUE(server.Start(portal.Path(), FreePort(), options));
  EXPECT_EQ(server.WaitExit(5000), 1);
  EXPECT_EQ(server.Stderr(),
            Utf8(u8"quintabelle: 設定ファイル(Quintabelle.ini)が見つかりません\nQuintabelleは終了します。\n"));
}

// Both processes share the instance name and the port; the second must exit with status 0, print
// nothing, and leave the first answering.
TEST(Startup, SecondInstanceEndsSilentlyAndTheFirstKeepsServing) {
  TempFolder portal;
  int port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  portal.Write("a.html", "first");
  ServerOptions options;
  // The pid in the name keeps two test processes running at once from sharing it.
  options.instance = "qbtest-single-" + std::to_string(getpid());
  ServerProcess first;
  ASSERT_TRUE(first.Start(portal.Path(), port, options));

  ServerProcess second;
  options.waitForPort = false;
  ASSERT_TRUE(second.Start(portal.Path(), port, options));
  EXPECT_EQ(second.WaitExit(5000), 0);
  EXPECT_EQ(second.Stderr(), "");
  EXPECT_EQ(Split(Get(port, "/a.html")).body, "first");

  // Once the first has ended, the name is free again.
  EXPECT_EQ(first.Stop(), 0);
  ServerProcess third;
  // The third must really listen on the port the first has released, so Start waits for the port
  // again.
  options.waitForPort = true;
  ASSERT_TRUE(third.Start(portal.Path(), port, options)) << third.Stderr();
}

// The second process is given the port while the first holds it; the expected text splices the
// port number between its two fixed parts.
TEST(Startup, PortInUseEndsWithTheBindMessage) {
  TempFolder portal;
  int port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  ServerProcess first;
  ASSERT_TRUE(first.Start(portal.Path(), port));
  ServerProcess second;
  ServerOptions options;
  options.waitForPort = false;
  ASSERT_TRUE(second.Start(portal.Path(), port, options));
  EXPECT_EQ(second.WaitExit(5000), 1);
  EXPECT_EQ(second.Stderr(),
            Utf8(u8"quintabelle: 通信設定のバインドに失敗しました。\nQuintabelleは終了します。\nポート ") +
                std::to_string(port) +
                Utf8(u8" はほかのプログラムが使っています。そのプログラムを終了するか、設定ツールで別のポートを指定してください。\n"));
}

// Port 81 is set by hand because it must lie below 1024; find is used, so the line may stand among
// other output.
TEST(Startup, PortBelow1024WithoutRightsNamesTheCause) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any port";
  TempFolder portal;
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), 81));
  ServerProcess server;
  ServerOptions options;
  options.waitForPort = false;
  ASSERT_TRUE(server.Start(portal.Path(), 81, options));
  EXPECT_EQ(server.WaitExit(5000), 1);
  EXPECT_NE(server.Stderr().find(Utf8(u8"1024 未満のポート（81）を開くには管理者の権限が必要です。")), std::string::npos)
      << server.Stderr();
}

TEST(Startup, PortalFolderThatCannotBeEnteredEndsWithItsName) {
  TempFolder start;
  TempFolder settings;
  int port = FreePort();
  // Two folders that cannot be entered: a name that does not exist, in non-ASCII characters, and a
  // regular file written on the next line.
  const std::string missing = start.Path() + Utf8(u8"/ない");
  start.Write("file", "");
  for (const std::string& folder : {missing, start.Path() + "/file"}) {
    std::string text = SettingsText(folder, port);
    settings.Write("Quintabelle.ini", text);
    ServerProcess server;
    ServerOptions options;
    options.waitForPort = false;
    options.workingFolder = start.Path();
    options.settingsPath = settings.In("Quintabelle.ini");
    ASSERT_TRUE(server.Start(start.Path(), port, options));
    EXPECT_EQ(server.WaitExit(5000), 1);
    EXPECT_EQ(server.Stderr(), Utf8(u8"quintabelle: ポータルのフォルダ「") + folder +
                                   Utf8(u8"」に移動できません。フォルダがあるか、設定ファイルの MY_PORTAL_DIR を確かめてください。\n"
                                        u8"Quintabelleは終了します。\n"));
    // The exit comes before any setup: no data folder appears in the start folder and the port
    // stays closed.
    EXPECT_FALSE(start.Has("QuintabelleData"));
    EXPECT_EQ(Connect(port), -1);
  }
}

TEST(Startup, PortalFolderAndDataFolders) {
  // Settings elsewhere, section and key names in other cases, no portal
  // folder: the server serves from where it was started.
  TempFolder portal;
  TempFolder settings;
  int port = FreePort();
  // The key and value carry spaces around them and the lines end in CRLF; the server still listens
  // on the port, so they are trimmed.
  settings.Write("q.ini", "[system]\r\n  http_port = " + std::to_string(port) +
                              "  \r\n[CustomTag]\r\nquintabelle=<!--qb-->\r\n");
  portal.Write("here.html", "served from the start folder");
  ServerProcess server;
  ServerOptions options;
  options.settingsPath = settings.Path() + "/q.ini";
  ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  EXPECT_EQ(Split(Get(port, "/here.html")).body, "served from the start folder");
  // The data folder, with its Icon folder, is made in the folder the pages are served from, not
  // beside the settings file.
  EXPECT_TRUE(portal.Has("QuintabelleData/Icon"));
  EXPECT_FALSE(settings.Has("QuintabelleData"));
}

// The settings name the portal folder while the process starts elsewhere: pages and the data
// folder come from the named folder only.
TEST(Startup, PortalFolderFromSettings) {
  TempFolder portal;
  TempFolder start;
  int port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  portal.Write("p.html", "portal page");
  ServerProcess server;
  ServerOptions options;
  options.workingFolder = start.Path();
  options.settingsPath = portal.Path() + "/Quintabelle.ini";
  ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  EXPECT_EQ(Split(Get(port, "/p.html")).body, "portal page");
  EXPECT_TRUE(portal.Has("QuintabelleData"));
  EXPECT_FALSE(start.Has("QuintabelleData"));
}

// Stop must give exit status 0, and afterwards the port refuses connections, so Connect returns
// -1.
TEST(Startup, StopSignalEndsTheServerCleanly) {
  TempFolder portal;
  int port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  ServerProcess server;
  ASSERT_TRUE(server.Start(portal.Path(), port));
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(Connect(port), -1);
}

}  // namespace
}  // namespace qbtest

namespace qbtest {
namespace {

TEST(Startup, WithoutSystemSectionTheServerListensOnPort80) {
  // A successful connection means something already listens on port 80, and the test cannot run.
  int probe = Connect(80);
  if (probe >= 0) {
    close(probe);
    GTEST_SKIP() << "port 80 is taken on this machine";
  }
  TempFolder portal;
  portal.Write("q.ini", "[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n");
  portal.Write("p.html", "on port 80");
  ServerProcess server;
  ServerOptions options;
  options.settingsPath = portal.In("q.ini");
  ASSERT_TRUE(server.Start(portal.Path(), 80, options)) << server.Stderr();
  EXPECT_EQ(Split(Get(80, "/p.html")).body, "on port 80");
}

TEST(Startup, PortalFolderExeInAnyCaseIsTheProgramsFolder) {
  std::string binary = ServerBinary();
  // folder keeps the path up to the last slash and name keeps the slash onward, so /a/b/srv gives
  // /a/b and /srv, which is then requested as a path.
  std::string folder = binary.substr(0, binary.rfind('/'));
  std::string name = binary.substr(binary.rfind('/'));
  // Whether the data folder already stood beside the program decides at the end whether the test
  // removes what the server makes there.
  bool hadData = access((folder + "/QuintabelleData").c_str(), F_OK) == 0;
  TempFolder portal;
  int port = FreePort();
  std::string settings = SettingsText("EXE", port);
  portal.Write("Quintabelle.ini", settings);
  ServerProcess server;
  ASSERT_TRUE(server.Start(portal.Path(), port)) << server.Stderr();
  Answer answer = Split(Get(port, name));  // the program itself
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  struct stat st;
  ASSERT_EQ(stat(binary.c_str(), &st), 0);
  // The whole binary must be sent: Content-Length equals its size on disk.
  EXPECT_EQ(answer.headers["Content-Length"], std::to_string(st.st_size));
  EXPECT_EQ(access((folder + "/QuintabelleData/Icon").c_str(), F_OK), 0);
  EXPECT_FALSE(portal.Has("QuintabelleData"));
  EXPECT_EQ(server.Stop(), 0);
  if (!hadData) {
    // rmdir removes only empty folders, so Icon goes first, and anything else the server wrote
    // there stays.
    rmdir((folder + "/QuintabelleData/Icon").c_str());
    rmdir((folder + "/QuintabelleData").c_str());
  }
}

}  // namespace
}  // namespace qbtest
