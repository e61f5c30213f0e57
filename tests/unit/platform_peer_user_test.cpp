#include "platform/peer_user.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/socket.h"
#include "support/other_user.h"

namespace {

// A loopback listener of the family on a free port, and connections to it.
class Loopback {
 public:
  explicit Loopback(int family) : family_(family) {
    listener_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address = Address(0);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), Length()) != 0 ||
        ::listen(listener_, 8) != 0) {
      Close();
      return;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port)
                              : ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  }
  ~Loopback() { Close(); }
  bool Ready() const { return listener_ >= 0; }

  // Connects as this process does; the client's socket, or -1.
  int Connect() const {
    int fd = ::socket(family_, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address = Address(port_);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), Length()) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // Connects to an IPv4 listener from an AF_INET6 socket, to the address
  // ::ffff:127.0.0.1, as dual-stack clients do; -1 when it cannot.
  int ConnectDualStack() const {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address = {};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port_);
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  platform::Socket Accept() const { return platform::Socket(::accept(listener_, nullptr, nullptr)); }

 private:
  sockaddr_storage Address(uint16_t port) const {
    sockaddr_storage address = {};
    if (family_ == AF_INET) {
      auto& in = reinterpret_cast<sockaddr_in&>(address);
      in.sin_family = AF_INET;
      in.sin_port = htons(port);
      in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      in6.sin6_port = htons(port);
      in6.sin6_addr = in6addr_loopback;
    }
    return address;
  }
  socklen_t Length() const {
    return family_ == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  }
  void Close() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }

  int family_;
  int listener_ = -1;
  uint16_t port_ = 0;
};

TEST(PeerIsSameUser, KnowsThisUserOverIPv4AndIPv6Loopback) {
  for (int family : {AF_INET, AF_INET6}) {
    Loopback loopback(family);
    if (!loopback.Ready()) {
      // A system without IPv6 has no ::1 to listen on.
      ASSERT_EQ(family, AF_INET6) << "no IPv4 loopback";
      std::printf("skipped: no IPv6 loopback to listen on\n");
      continue;
    }
    // Several in a row: the kept diagnostics socket answers each for its own.
    for (int i = 0; i < 3; ++i) {
      int client = loopback.Connect();
      ASSERT_GE(client, 0);
      platform::Socket server = loopback.Accept();
      EXPECT_TRUE(platform::PeerIsSameUser(server)) << family;
      ::close(client);
    }
  }
}

TEST(PeerIsSameUser, KnowsThisUserOverADualStackSocket) {
  Loopback loopback(AF_INET);
  ASSERT_TRUE(loopback.Ready());
  int client = loopback.ConnectDualStack();
  if (client < 0) GTEST_SKIP() << "no AF_INET6 socket can reach ::ffff:127.0.0.1 here";
  platform::Socket server = loopback.Accept();
  EXPECT_TRUE(platform::PeerIsSameUser(server));
  ::close(client);
  // The IPv4 look-up after it is answered for its own connection.
  client = loopback.Connect();
  platform::Socket next = loopback.Accept();
  EXPECT_TRUE(platform::PeerIsSameUser(next));
  ::close(client);
}

// The server's way: the ends come from the listener and the accept, not
// from the socket; only the exact pair of an established socket passes.
TEST(PeerIsSameUser, KnowsThisUserByTheEndsTheAcceptTold) {
  platform::ListenError error;
  platform::Socket listener = platform::Listen(0, 8, error);
  ASSERT_TRUE(listener.IsOpen());
  const platform::Endpoint ours = platform::LocalEndpoint(listener);
  ASSERT_EQ(ours.address, platform::kLoopbackAddress);
  ASSERT_NE(ours.port, 0);
  auto connect = [&](int family) {
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 six = {};
    sockaddr_in four = {};
    four.sin_family = AF_INET;
    four.sin_port = htons(ours.port);
    four.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    six.sin6_family = AF_INET6;
    six.sin6_port = htons(ours.port);
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &six.sin6_addr);
    bool done = family == AF_INET ? ::connect(fd, reinterpret_cast<sockaddr*>(&four), sizeof four) == 0
                                  : ::connect(fd, reinterpret_cast<sockaddr*>(&six), sizeof six) == 0;
    // The listener hands a connection over once its request begins.
    done = done && ::send(fd, "G", 1, 0) == 1;
    if (!done && fd >= 0) ::close(fd);
    return done ? fd : -1;
  };
  auto accept = [&](platform::Endpoint& peer) {
    bool fatal = false;
    platform::Socket s;
    for (int i = 0; i < 100 && !s.IsOpen(); ++i) {
      s = platform::Accept(listener, peer, fatal);
      if (!s.IsOpen()) ::usleep(10000);
    }
    return s;
  };
  for (int family : {AF_INET, AF_INET6}) {
    int client = connect(family);
    if (client < 0 && family == AF_INET6) continue;  // no dual-stack sockets here
    ASSERT_GE(client, 0);
    platform::Endpoint peer;
    platform::Socket server = accept(peer);
    ASSERT_TRUE(server.IsOpen());
    EXPECT_EQ(peer.address, platform::kLoopbackAddress);
    EXPECT_TRUE(platform::PeerIsSameUser(ours, peer)) << family;
    platform::Endpoint otherPort = peer;
    otherPort.port = static_cast<uint16_t>(peer.port == 65535 ? 1 : peer.port + 1);
    EXPECT_FALSE(platform::PeerIsSameUser(ours, otherPort)) << family;
    EXPECT_FALSE(platform::PeerIsSameUser(platform::Endpoint(), peer)) << family;
    // Reset by the client before the look-up: nothing owns that end now.
    struct linger abort = {1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(client);
    EXPECT_FALSE(platform::PeerIsSameUser(ours, peer)) << family;
  }
}

// A client that has closed before its connection is checked leaves a
// socket that is no longer established and has no owner: as root, its
// reported uid 0 must not pass for ours.
TEST(PeerIsSameUser, RefusesAClientThatClosedBeforeTheCheck) {
  const struct {
    const char* how;
    bool shutdownOnly;  // only the sending half closed, the socket kept
  } cases[] = {{"closed after sending", false}, {"sending half shut", true}};
  for (const auto& c : cases) {
    for (int family : {AF_INET, AF_INET6}) {
      Loopback loopback(family);
      if (!loopback.Ready()) continue;
      int client = loopback.Connect();
      ASSERT_GE(client, 0);
      const char request[] = "POST / HTTP/1.0\r\n\r\n";
      ASSERT_EQ(::write(client, request, sizeof request - 1), static_cast<ssize_t>(sizeof request - 1));
      if (c.shutdownOnly) {
        ::shutdown(client, SHUT_WR);
      } else {
        ::close(client);
        client = -1;
      }
      platform::Socket server = loopback.Accept();
      // The client's FIN has been taken in: its side left ESTABLISHED.
      char byte[64];
      while (::recv(static_cast<int>(server.Fd()), byte, sizeof byte, 0) > 0) {
      }
      EXPECT_FALSE(platform::PeerIsSameUser(server)) << c.how << " " << family;
      if (client >= 0) ::close(client);
    }
  }
}

TEST(PeerIsSameUser, RefusesWhatItCannotTell) {
  // A socket that is no TCP connection, and none at all.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  platform::Socket local(pair[0]);
  EXPECT_FALSE(platform::PeerIsSameUser(local));
  ::close(pair[1]);
  EXPECT_FALSE(platform::PeerIsSameUser(platform::Socket()));
  // The client gone before the look-up: nothing owns its end any more.
  Loopback loopback(AF_INET);
  ASSERT_TRUE(loopback.Ready());
  int client = loopback.Connect();
  ASSERT_GE(client, 0);
  platform::Socket server = loopback.Accept();
  struct linger abort = {1, 0};  // a reset: the client's socket is gone at once
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(client);
  EXPECT_FALSE(platform::PeerIsSameUser(server));
}

TEST(PeerIsSameUser, RefusesAnotherUserOfThisMachine) {
  qbtest::OtherUser other;
  if (!other.Ready()) GTEST_SKIP() << other.Reason();
  for (int family : {AF_INET, AF_INET6}) {
    Loopback loopback(family);
    if (!loopback.Ready()) continue;
    // The other user connects and waits until the check has been made.
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(done[1]);
      other.RunAs([&] {
        int fd = loopback.Connect();
        char byte;
        ::read(done[0], &byte, 1);
        if (fd >= 0) ::close(fd);
        return std::string();
      });
      ::_exit(0);
    }
    ::close(done[0]);
    platform::Socket server = loopback.Accept();
    EXPECT_FALSE(platform::PeerIsSameUser(server)) << family;
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The other user sends and closes before the look-up (as root, its
    // closed socket's owner reads as uid 0, this process's own).
    std::string sent = other.RunAs([&] {
      int fd = loopback.Connect();
      bool whole = fd >= 0 && ::write(fd, "GET / HTTP/1.0\r\n\r\n", 18) == 18;
      if (fd >= 0) ::close(fd);
      return std::string(whole ? "sent" : "not sent");
    });
    ASSERT_EQ(sent, "sent") << family;
    platform::Socket closed = loopback.Accept();
    EXPECT_FALSE(platform::PeerIsSameUser(closed)) << family;
    // This user's next connection is told apart from it.
    int client = loopback.Connect();
    platform::Socket mine = loopback.Accept();
    EXPECT_TRUE(platform::PeerIsSameUser(mine)) << family;
    ::close(client);
  }
}

}  // namespace
