// The program as a package installs it: bin/ and share/quintabelle/ of a
// prefix the user cannot write, started by a user with a home of their
// own. Its settings and portal are the user's; a build's own program and
// --settings keep the file they name.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server_fixture.h"
#include "support/other_user.h"

extern char** environ;

namespace qbtest {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// One run of an installed program: argv with the environment replaced by
// env (and PATH), in folder cwd; standard output and error into files.
class Program {
 public:
  ~Program() { Stop(); }
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd) {
    out_ = cwd + "/.out-" + std::to_string(::getpid()) + "-" + std::to_string(++count_);
    std::vector<std::string> a = args, e = env;
    e.push_back("PATH=/usr/bin:/bin");
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (out_ + ".1").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (out_ + ".2").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
  }
  // The exit status once it ended within timeoutMs; -1 otherwise.
  int Wait(int timeoutMs) {
    for (int waited = 0; pid_ > 0; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      if (waited >= timeoutMs) return -1;
      SleepMs(10);
    }
    return -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (Wait(10000) < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  std::string Stdout() const { return ReadText(out_ + ".1"); }
  std::string Stderr() const { return ReadText(out_ + ".2"); }

 private:
  static inline int count_ = 0;
  pid_t pid_ = -1;
  std::string out_;
};

// True when text holds line as a whole line, whatever its line ends.
bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == line) return true;
  }
  return false;
}

// Waits until path exists.
bool AppearsWithin(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (Exists(path)) return true;
    SleepMs(20);
  }
  return Exists(path);
}

// What went wrong, one line each; empty when all was as expected.
class Findings {
 public:
  void Expect(bool ok, const std::string& what) {
    if (!ok) text_ += what + "\n";
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ServerUnderWine()) GTEST_SKIP() << "Windows keeps the settings beside the program";
    if (::geteuid() == 0) {
      user_ = std::make_unique<OtherUser>();
      if (!user_->Ready()) GTEST_SKIP() << user_->Reason();
    }
    // The layout the package has, made by the build's own install rules.
    std::string install = std::string("\"") + QB_CMAKE_COMMAND + "\" --install \"" + QB_BINARY_DIR +
                          "\" --prefix \"" + Prefix() + "\" >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    ::chmod((Prefix() + "/bin").c_str(), 0555);
  }
  void TearDown() override { ::chmod((Prefix() + "/bin").c_str(), 0755); }

  std::string Prefix() const { return stage_.Path() + "/usr"; }
  std::string Server() const { return Prefix() + "/bin/quintabelle"; }
  std::string Tool() const { return Prefix() + "/bin/quintabelle-config"; }
  std::string Starter() const { return Prefix() + "/share/quintabelle/portal"; }

  // Runs body as a user other than root (this one, when it is not root, or
  // when self is set) in a fresh home of theirs, and returns its findings.
  std::string AsUser(const std::function<void(const std::string& home, Findings&)>& body, bool self = false) {
    auto run = [&body]() {
      TempFolder home("qb-home");
      Findings findings;
      body(home.Path(), findings);
      return findings.Text();
    };
    return user_ && !self ? user_->RunAs(run) : run();
  }

  std::vector<std::string> EnvironmentFor(const std::string& home) {
    return {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "LANG=C.UTF-8"};
  }
  std::vector<std::string> ServerArgs(const std::string& path) {
    return {path, "--notify", "console", "--instance", "qb-installed-" + std::to_string(::getpid())};
  }

 private:
  TempFolder stage_{"qb-stage"};
  std::unique_ptr<OtherUser> user_;
};

TEST_F(InstalledProgram, FirstStartMakesTheUsersFilesAndTheToolAndServerShareThem) {
  std::string findings = AsUser([&](const std::string& home, Findings& f) {
    std::string settings = home + "/.config/quintabelle/Quintabelle.ini";
    std::string portal = home + "/Quintabelle";
    Program first;
    f.Expect(first.Start(ServerArgs(Server()), EnvironmentFor(home), home), "the server did not start");
    f.Expect(AppearsWithin(settings, 10000), "no settings file " + settings);
    SleepMs(300);
    // It serves on 8080 or finds that port taken: either way it wrote its
    // files first and said what to open.
    first.Stop();
    f.Expect(first.Stdout().find("open http://localhost:8080/") != std::string::npos,
             "no address in: " + first.Stdout());
    std::string text = ReadText(settings);
    f.Expect(HasLine(text, "MY_PORTAL_DIR=" + portal), "portal folder: " + text);
    f.Expect(HasLine(text, "HTTP_PORT=8080"), "port: " + text);
    f.Expect(HasLine(text, "QUINTABELLE=quintabelle template"), "no starter tags: " + text);
    f.Expect(ReadText(portal + "/index.html") == ReadText(Starter() + "/index.html"), "no starter page");
    f.Expect(Exists(portal + "/QuintabelleData/Icon/star.png"), "no starter icons");
    f.Expect(Exists(portal + "/sub/index.html"), "no starter sub-folder");

    // The tool writes the same file, which the next start serves from.
    int port = FreePort();
    Program tool;
    tool.Start({Tool(), "--port", std::to_string(port)}, EnvironmentFor(home), home);
    f.Expect(tool.Wait(10000) == 0, "the tool failed: " + tool.Stderr());
    f.Expect(tool.Stdout().find("to " + settings) != std::string::npos, "tool wrote elsewhere: " + tool.Stdout());
    Program second;
    second.Start(ServerArgs(Server()), EnvironmentFor(home), home);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
      int fd = Connect(port);
      if (fd >= 0) ::close(fd);
      up = fd >= 0;
      if (!up) SleepMs(10);
    }
    f.Expect(up, "the second start does not serve: " + second.Stderr());
    Answer page = Split(Get(port, "/"));
    f.Expect(page.status.find("200") != std::string::npos, "status " + page.status);
    // The stop link proves the page was rendered with the starter's tags.
    f.Expect(page.body.find("?system=ENDSYSTEM") != std::string::npos, "the starter page was not rendered");
    second.Stop();
    f.Expect(second.Stdout().find("open http://") == std::string::npos, "a later start speaks as the first");
  });
  EXPECT_EQ(findings, "");
}

TEST_F(InstalledProgram, AnExistingPortalFolderIsNeverWrittenOver) {
  std::string findings = AsUser([&](const std::string& home, Findings& f) {
    std::string portal = home + "/Quintabelle";
    std::filesystem::create_directory(portal);
    { std::ofstream(portal + "/index.html") << "mine"; }
    std::string config = home + "/my config";
    std::vector<std::string> env = EnvironmentFor(home);
    env.push_back("XDG_CONFIG_HOME=" + config);
    Program server;
    server.Start(ServerArgs(Server()), env, home);
    f.Expect(AppearsWithin(config + "/quintabelle/Quintabelle.ini", 10000), "XDG_CONFIG_HOME not followed");
    SleepMs(300);
    server.Stop();
    f.Expect(ReadText(portal + "/index.html") == "mine", "the user's page was replaced");
    f.Expect(!Exists(portal + "/sub"), "starter files went into the user's folder");
  });
  EXPECT_EQ(findings, "");
}

TEST_F(InstalledProgram, AMissingNamedOrBesideFileStillEndsWithItsMessage) {
  struct Case {
    const char* what;
    bool named;  // --settings naming a missing file, else the build's own server
  };
  for (const Case c : {Case{"--settings", true}, Case{"a build's server", false}}) {
    std::string findings = AsUser([&](const std::string& home, Findings& f) {
      std::vector<std::string> args = ServerArgs(c.named ? Server() : ServerBinary());
      if (c.named) {
        args.push_back("--settings");
        args.push_back(home + "/none.ini");
      }
      Program server;
      server.Start(args, EnvironmentFor(home), home);
      f.Expect(server.Wait(10000) == 1, "did not end with status 1");
      f.Expect(server.Stderr().find("Quintabelle.ini") != std::string::npos, "message: " + server.Stderr());
      f.Expect(!Exists(home + "/.config") && !Exists(home + "/Quintabelle"), "made the user's files");
      // The build folder is the tester's own: run by another user, who may
      // not write there, its server would count as installed.
    }, /*self=*/!c.named);
    EXPECT_EQ(findings, "") << c.what;
  }
}

TEST_F(InstalledProgram, BothProgramsPrintTheVersion) {
  for (const std::string& program : {Server(), Tool()}) {
    Program run;
    TempFolder folder;
    run.Start({program, "--version"}, {}, folder.Path());
    EXPECT_EQ(run.Wait(10000), 0);
    std::string name = program.substr(program.find_last_of('/') + 1);
    EXPECT_EQ(run.Stdout(), name + " " + QB_VERSION + "\n");
  }
}

}  // namespace
}  // namespace qbtest

namespace qbtest {
namespace {

// --open hands the portal's address to the desktop's opener, here a stand-in
// xdg-open that notes its argument; a second start of the same instance
// opens the running server's address instead of serving.
TEST(OpenOption, OpensTheAddressOnceServingAndAgainFromASecondStart) {
  if (ServerUnderWine()) GTEST_SKIP() << "Windows opens the address through the shell";
  TempFolder portal;
  int port = FreePort();
  portal.Write("Quintabelle.ini", SettingsText(portal.Path(), port));
  portal.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >>\"$(dirname \"$0\")/opened\"\n");
  ::chmod(portal.In("bin/xdg-open").c_str(), 0755);
  std::vector<std::string> env = {"PATH=" + portal.In("bin") + ":/usr/bin:/bin", "XDG_RUNTIME_DIR=" + portal.Path()};
  std::vector<std::string> args = {ServerBinary(), "--settings", portal.In("Quintabelle.ini"), "--notify", "console",
                                   "--instance", "qb-open-" + std::to_string(::getpid()), "--open"};
  std::string address = "http://localhost:" + std::to_string(port) + "/\n";

  Program first;
  ASSERT_TRUE(first.Start(args, env, portal.Path()));
  ASSERT_TRUE(AppearsWithin(portal.In("bin/opened"), 10000)) << first.Stderr();
  SleepMs(100);
  EXPECT_EQ(portal.Read("bin/opened"), address);
  EXPECT_NE(Get(port, "/"), "");

  Program second;
  ASSERT_TRUE(second.Start(args, env, portal.Path()));
  EXPECT_EQ(second.Wait(10000), 0);
  for (int i = 0; i < 100 && portal.Read("bin/opened") == address; ++i) SleepMs(20);
  EXPECT_EQ(portal.Read("bin/opened"), address + address);
  first.Stop();
}

}  // namespace
}  // namespace qbtest
