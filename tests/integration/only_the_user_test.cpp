// Only the user who started the server gets in: another account of the
// machine is refused at the door, other machines never reach it, the data
// is the user's alone on disk, and no request reads the stores, the
// settings or a file outside the portal folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "portal_server.h"
#include "support/other_user.h"

namespace qbtest {
namespace {

constexpr char kTodoPost[] = "system=ToDo&mode=regist&table=WRITE1&comment=x&color=%23FFFFFF&icon=";

class OnlyTheUserTest : public PortalServerTest {
 protected:
  std::string Post(const std::string& body, const std::string& extraHeaders = "") {
    return PostTo("/index.html", body, extraHeaders);
  }
  // The permission bits of a file or folder of the portal; -1 when missing.
  int Mode(const std::string& name) const {
    struct stat st;
    return ::stat(portal.In(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }
  std::string Status(const std::string& target) { return Split(GetPage(target)).status; }
};

TEST_F(OnlyTheUserTest, AnotherUserOfThisMachineIsRefusedBeforeAnyModule) {
  portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
  StartServer(WithAnswer("yes"));
  OtherUser other;
  if (!other.Ready()) GTEST_SKIP() << other.Reason();
  const std::string store = portal.Read("QuintabelleData/ToDo.log");
  const std::string host = HostHeader();
  const std::string post = "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: " +
                           std::to_string(sizeof kTodoPost - 1) + "\r\n\r\n" + kTodoPost;
  const struct {
    const char* what;
    std::string request;
  } cases[] = {
      {"page", "GET /index.html HTTP/1.1\r\n" + host + "\r\n"},
      {"stop command", "GET /index.html?system=ENDSYSTEM HTTP/1.1\r\n" + host + "\r\n"},
      {"ToDo form", post},
      {"form whose body never comes", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 5000\r\n\r\nsys"},
      {"malformed request", "GET / FOO\r\n\r\n"},
      {"data file", "GET /QuintabelleData/ToDo.log HTTP/1.1\r\n" + host + "\r\n"},
  };
  for (const auto& c : cases) {
    std::string raw = other.RunAs([&] { return Exchange(port, c.request); });
    ASSERT_NE(raw, "<failed>") << "could not run as the other user";
    Answer answer = Split(raw);
    EXPECT_EQ(answer.status, "HTTP/1.0 403 Forbidden") << c.what;
    EXPECT_NE(answer.body.find("このQuintabelleは、このコンピュータを使う別のユーザーのものです。"), std::string::npos)
        << c.what;
    EXPECT_EQ(answer.headers["Content-Length"], std::to_string(answer.body.size())) << c.what;
    EXPECT_EQ(answer.headers["X-Content-Type-Options"], "nosniff") << c.what;
  }
  // No module ran: the stop was not asked, the store is as it was.
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(server.Stderr(), "");
  EXPECT_EQ(portal.Read("QuintabelleData/ToDo.log"), store);
  // This user is served as ever.
  EXPECT_EQ(Status("/index.html"), "HTTP/1.0 200 OK");
  EXPECT_EQ(Split(Post(kTodoPost)).status, "HTTP/1.1 302 Found");
}

// The other user's client connects, sends a whole memo form and closes
// before the server accepts (held still meanwhile, as a busy server is):
// its socket is no longer established when the server looks it up.
TEST_F(OnlyTheUserTest, AnotherUserWhoClosesAtOnceIsRefused) {
  portal.Write("index.html", "<html><body></body></html>\n");
  StartServer();
  OtherUser other;
  if (!other.Ready()) GTEST_SKIP() << other.Reason();
  const std::string body = "system=Memo&mode=regist&subject=pwned.txt&comment=x";
  const std::string post = "POST /index.html HTTP/1.1\r\n" + HostHeader() +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    std::string sent = other.RunAs([&] {
      int fd = Connect(port);
      bool whole = fd >= 0 && ::write(fd, post.data(), post.size()) == static_cast<ssize_t>(post.size());
      if (fd >= 0) ::close(fd);
      return std::string(whole ? "sent" : "not sent");
    });
    ::kill(server.Pid(), SIGCONT);
    ASSERT_EQ(sent, "sent") << attempt;
    // Connections are taken in turn: once this one is answered, the other
    // user's has been dealt with.
    EXPECT_EQ(Status("/index.html"), "HTTP/1.0 200 OK") << attempt;
    EXPECT_FALSE(portal.Has("pwned.txt")) << attempt;
  }
  EXPECT_TRUE(server.Running());
}

// Java, Python and other tools reach 127.0.0.1 through an AF_INET6 socket
// connected to ::ffff:127.0.0.1; the user's own such client is served.
TEST_F(OnlyTheUserTest, TheUsersDualStackClientIsServed) {
  portal.Write("plain.html", "plain");
  StartServer();
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in6 to = {};
  to.sin6_family = AF_INET6;
  to.sin6_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &to.sin6_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no AF_INET6 socket can reach ::ffff:127.0.0.1 here";
  }
  const std::string request = "GET /plain.html HTTP/1.1\r\n" + HostHeader() + "\r\n";
  ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  Answer answer = Split(ReadAll(fd, 5000));
  ::close(fd);
  EXPECT_EQ(answer.status, "HTTP/1.0 200 OK");
  EXPECT_EQ(answer.body, "plain");
}

// An IPv4 address of this machine that is not loopback; empty when none.
std::string NonLoopbackAddress() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (struct ifaddrs* a = list; a != nullptr && found.empty(); a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    auto* in = reinterpret_cast<struct sockaddr_in*>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) found = text;
  }
  freeifaddrs(list);
  return found;
}

TEST_F(OnlyTheUserTest, ListensOnTheLoopbackAddressOnly) {
  portal.Write("plain.html", "plain");
  StartServer();
  std::string address = NonLoopbackAddress();
  if (address.empty()) GTEST_SKIP() << "this machine has no IPv4 address besides loopback";
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  int rc = connect(fd, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
  int error = errno;
  close(fd);
  EXPECT_NE(rc, 0) << "the server took a connection on " << address;
  EXPECT_EQ(error, ECONNREFUSED) << address;
  EXPECT_EQ(Status("/plain.html"), "HTTP/1.0 200 OK");
}

TEST_F(OnlyTheUserTest, DataFolderIsPrivateAndEverySavedFileIsTheUsersAlone) {
  portal.Write("index.html", "<!--qb-->\n<html><body>\n<todo_show1>\n</body></html>\n");
  // A data folder and a store that an older build left open to everyone.
  portal.Write("QuintabelleData/ToDo.log", "");
  ASSERT_EQ(::chmod(portal.In("QuintabelleData").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(portal.In("QuintabelleData/ToDo.log").c_str(), 0644), 0);
  StartServer();
  EXPECT_EQ(Mode("QuintabelleData"), 0700);
  EXPECT_EQ(Mode("QuintabelleData/Icon"), 0700);

  const std::string redirect = "HTTP/1.1 302 Found";
  EXPECT_EQ(Split(Post(kTodoPost)).status, redirect);
  EXPECT_EQ(Split(Post("system=Cale&mode=regist&year=2024&month=5&day=5&comment=diary")).status, redirect);
  EXPECT_EQ(Split(Post("system=Memo&mode=regist&subject=memo.txt&comment=text")).status, redirect);
  // The password store: log in with the first password, then change it.
  Answer login = Split(Post("system=Pass&mode=login&rootpass=qzv"));
  std::string cookie = login.headers["Set-Cookie"];
  ASSERT_EQ(cookie.rfind("acc=", 0), 0u) << login.status;
  cookie = "Cookie: " + cookie.substr(0, cookie.find(';')) + "\r\n";
  EXPECT_EQ(Split(Post("system=Pass&mode=RootPassConfig&newpass=n3w&newpassrewrite=n3w", cookie)).status, redirect);

  for (const char* file : {"QuintabelleData/ToDo.log", "QuintabelleData/202405.log", "memo.txt",
                           "QuintabelleData/PasswordMgr.log"})
    EXPECT_EQ(Mode(file), 0600) << file;
}

TEST_F(OnlyTheUserTest, StoresSettingsAndPlacesOutsideThePortalAreNotServed) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, '\x01');
  TempFolder outside;
  outside.Write("secret.html", "secret");
  portal.Write("plain.html", "plain");
  portal.Write("sub/page.html", "sub page");
  portal.Write("QuintabelleData/ToDo.log", "");
  portal.Write("QuintabelleData/202405.log", "###05###\r\ndiary\r\n<--EOM-->");
  portal.Write("QuintabelleData/PasswordMgr.log", "ciphered");
  portal.Write("QuintabelleData/notes.html", "<html>");
  portal.Write("QuintabelleData/Icon/a.png", png);
  portal.Write("QuintabelleData/Icon/old.html", "<!--qb-->\n<script>alert(1)</script><endsystem>");
  const struct {
    const char* link;
    std::string to;
  } links[] = {
      {"etc", "/etc"},                                      // a linked folder outside
      {"passwd.html", "/etc/passwd"},                       // a linked file outside
      {"linked", outside.Path()},
      {"data", "QuintabelleData"},                          // the stores under another name
      {"QuintabelleData/Icon/todo.png", "../ToDo.log"},     // a store as an icon
      {"settings.html", "Quintabelle.ini"},
      {"alias.html", "plain.html"},                         // inside: served
      {"sub2", "sub"},
      {"icons", "QuintabelleData/Icon"},                    // the icons under another name
  };
  for (const auto& l : links) ASSERT_EQ(::symlink(l.to.c_str(), portal.In(l.link).c_str()), 0) << l.link;
  StartServer();

  for (const char* target :
       {"/QuintabelleData/ToDo.log", "/QuintabelleData/202405.log", "/QuintabelleData/PasswordMgr.log",
        "/QuintabelleData/notes.html", "/Quintabelle.ini", "/etc/passwd", "/passwd.html",
        "/linked/secret.html", "/data/ToDo.log", "/QuintabelleData/Icon/todo.png", "/settings.html"}) {
    EXPECT_EQ(GetPage(target), StatusOnlyAnswer("404 Not Found")) << target;
  }
  EXPECT_EQ(Split(GetPage("/plain.html")).body, "plain");
  EXPECT_EQ(Split(GetPage("/alias.html")).body, "plain");
  EXPECT_EQ(Split(GetPage("/sub2/page.html")).body, "sub page");
  Answer icon = Split(GetPage("/QuintabelleData/Icon/a.png"));
  EXPECT_EQ(icon.body, png);
  EXPECT_EQ(icon.headers["Content-Type"], "image/png");
  // An icon is what its real place says, by any name or link: sent as it
  // is, never as a page or rendered as a template.
  for (const char* target : {"/QuintabelleData/Icon/old.html", "/QuintabelleData//Icon/old.html",
                             "/QuintabelleData/./Icon/old.html", "/icons/old.html"}) {
    Answer old = Split(GetPage(target));
    EXPECT_EQ(old.headers["Content-Type"], "application/octet-stream") << target;
    EXPECT_EQ(old.body, "<!--qb-->\n<script>alert(1)</script><endsystem>") << target;
  }
  EXPECT_EQ(Split(GetPage("/icons/a.png")).headers["Content-Type"], "image/png");
}

TEST_F(OnlyTheUserTest, SettingsFileIsNotServedWhereverItLies) {
  port = FreePort();
  portal.Write("plain.html", "plain");
  portal.Write("conf/my.ini", SettingsText(portal.Path(), port));
  ServerOptions options;
  options.settingsPath = portal.In("conf/my.ini");
  ASSERT_TRUE(server.Start(portal.Path(), port, options)) << server.Stderr();
  EXPECT_EQ(GetPage("/conf/my.ini"), StatusOnlyAnswer("404 Not Found"));
  EXPECT_EQ(Status("/plain.html"), "HTTP/1.0 200 OK");
}

}  // namespace
}  // namespace qbtest
