// Reading POST bodies: the server waits for the announced body, never
// beyond it, and never without end. The stop command shows whether the
// body was read, since a body naming it ends the server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "portal_server.h"

namespace qbtest {
namespace {

class PostBodyTest : public PortalServerTest {
 protected:
  void SetUp() override {
    portal.Write("index.html", "page");
    StartServer(WithAnswer("yes"));
  }
  std::string Headers(int length) {
    return "POST /index.html HTTP/1.1\r\n" + HostHeader() + "Content-Length: " + std::to_string(length) +
           "\r\n\r\n";
  }
};

TEST_F(PostBodyTest, BodyArrivingLaterInPiecesIsRead) {
  std::string body = "a=" + std::string(100000, 'x') + "&system=ENDSYSTEM";
  std::vector<std::string> pieces = {Headers(static_cast<int>(body.size()))};
  for (size_t i = 0; i < body.size(); i += 30000) pieces.push_back(body.substr(i, 30000));
  EXPECT_EQ(Exchange(port, pieces, 100), "");
  EXPECT_EQ(server.WaitExit(5000), 0);
}

TEST_F(PostBodyTest, BytesBeyondContentLengthAreNotPartOfTheBody) {
  // The announced length ends before "=ENDSYSTEM": the value is cut, so no module is named.
  EXPECT_EQ(Exchange(port, Headers(9) + "system=EN" + "DSYSTEM\r\n"), "");
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(Exchange(port, Headers(16) + "system=ENDSYSTEM\r\n"), "");
  EXPECT_EQ(server.WaitExit(5000), 0);
}

TEST_F(PostBodyTest, BodyCutShortByTheClientReachesNoModule) {
  int fd = Connect(port);
  std::string request = Headers(1000) + "system=ENDSYSTEM";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // Accepted and checked first: a client whose sending half is already
  // shut at the check is no longer established and is refused at the door.
  SleepMs(500);
  shutdown(fd, SHUT_WR);
  bool closed = false;
  EXPECT_EQ(ReadAll(fd, 5000, &closed), "");
  EXPECT_TRUE(closed);
  close(fd);
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(server.Stderr(), "");
}

TEST_F(PostBodyTest, StalledBodyIsGivenUpAndServingGoesOn) {
  int fd = Connect(port);
  std::string request = Headers(1000) + "system=ENDSYSTEM";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  bool closed = false;
  EXPECT_EQ(ReadAll(fd, 15000, &closed), "");
  EXPECT_TRUE(closed);
  close(fd);
  EXPECT_TRUE(server.Running());  // the incomplete command never ran
  EXPECT_EQ(Split(GetPage("/index.html")).body, "page");
}

}  // namespace
}  // namespace qbtest
