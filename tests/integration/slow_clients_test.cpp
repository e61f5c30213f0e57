// Clients that send or read slowly, or not at all, hold nobody else: the
// server waits for all of them at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "portal_server.h"

namespace qbtest {
namespace {

// <chrono> does not compile with the Shift-JIS literals of these tests.
long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

long long MsSince(long long start) { return NowMs() - start; }

class SlowClientsTest : public PortalServerTest {
 protected:
  void SetUp() override { portal.Write("index.html", "page"); }
  // A GET on a fresh connection, and how long its answer took.
  long long TimedGet() {
    long long start = NowMs();
    EXPECT_EQ(Split(GetPage("/index.html")).body, "page");
    return MsSince(start);
  }
};

TEST_F(SlowClientsTest, TrickledBodyHoldsNobodyAndEndsTenSecondsAfterItsFirstByte) {
  StartServer(WithAnswer("yes"));
  int slow = Connect(port);
  ASSERT_GE(slow, 0);
  std::string request = "POST /index.html HTTP/1.1\r\n" + HostHeader() + "Content-Length: 80\r\n\r\n";
  send(slow, request.data(), request.size(), MSG_NOSIGNAL);
  long long start = NowMs();
  // One byte a second: each byte comes well within ten seconds of the one
  // before, but the whole body would take 80 s.
  std::string body = "system=ENDSYSTEM&pad=" + std::string(59, 'x');
  bool closed = false;
  for (size_t i = 0; i < body.size() && !closed; ++i) {
    if (send(slow, &body[i], 1, MSG_NOSIGNAL) < 0) break;
    if (i % 3 == 0) {
      EXPECT_LT(TimedGet(), 1000) << "while the body trickles, byte " << i;
    }
    std::string got = ReadAll(slow, 1000, &closed);
    EXPECT_EQ(got, "");
  }
  EXPECT_TRUE(closed);
  long long lasted = MsSince(start);
  EXPECT_GE(lasted, 9000);
  EXPECT_LT(lasted, 13000);
  close(slow);
  EXPECT_TRUE(server.Running());  // the incomplete stop command never ran
  EXPECT_EQ(server.Stderr(), "");
}

TEST_F(SlowClientsTest, UnreadLargeAnswersHoldNobodyAndAreGivenUpAfterTenSeconds) {
  const size_t size = 48 * 1024 * 1024;  // far more than the sockets buffer
  portal.Write("large.bin", std::string(size, 'L'));
  StartServer();
  std::string request = "GET /large.bin HTTP/1.1\r\n" + HostHeader() + "\r\n";
  std::vector<int> sleepers;
  for (int i = 0; i < 4; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    sleepers.push_back(fd);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_LT(TimedGet(), 1000) << i;
    SleepMs(500);
  }
  // The readers wake after the server gave up on them: they find what the
  // sockets held and then the end.
  SleepMs(9000);
  for (int fd : sleepers) {
    bool closed = false;
    std::string got = ReadAll(fd, 5000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_LT(got.size(), size);
    close(fd);
  }
  EXPECT_LT(TimedGet(), 1000);
}

TEST_F(SlowClientsTest, AnswersUnderWayAreSentWholeBeforeTheStopEnds) {
  const size_t size = 32 * 1024 * 1024;
  portal.Write("large.bin", std::string(size, 'L'));
  StartServer(WithAnswer("yes"));
  int fd = Connect(port);
  ASSERT_GE(fd, 0);
  std::string request = "GET /large.bin HTTP/1.1\r\n" + HostHeader() + "\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  SleepMs(300);
  // The stop's own answer is the page that says Quintabelle has ended.
  EXPECT_NE(Split(GetPage("/large.bin?system=ENDSYSTEM")).body.find("Quintabelle"), std::string::npos);
  SleepMs(1500);
  EXPECT_TRUE(server.Running());  // still sending the large file
  bool closed = false;
  Answer answer = Split(ReadAll(fd, 10000, &closed));
  close(fd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(answer.body.size(), size);
  EXPECT_EQ(server.WaitExit(5000), 0);
}

TEST_F(SlowClientsTest, ManyIdleConnectionsDoNotPushOutABrowsersRequest) {
  StartServer();
  // The browser connects first and sends its request a little later,
  // while another process opens idle connections quickly.
  int browser = Connect(port);
  ASSERT_GE(browser, 0);
  std::vector<int> idle;
  for (int i = 0; i < 250; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  SleepMs(300);
  std::string request = "GET /index.html HTTP/1.1\r\n" + HostHeader() + "\r\n";
  send(browser, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_EQ(Split(ReadAll(browser, 5000)).body, "page");
  close(browser);

  for (int fd : idle) close(fd);
}

// Room for 1,024 waiting connections. Beyond that the incomplete request
// open longest goes, but never one accepted less than a second ago: the
// rest wait in the system's queue until one is old enough.
TEST_F(SlowClientsTest, BeyondTheRoomTheRequestOpenLongestGoesButNeverAYoungOne) {
  // Started first: the server raises its own limit where it is lower.
  StartServer();
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < 2200) {
    limit.rlim_cur = std::min<rlim_t>(2200, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur < 1100) GTEST_SKIP() << "this process may not open 1,100 sockets";
  std::vector<int> idle;
  long long start = NowMs();
  // The oldest has sent part of its request; the others nothing.
  int oldest = Connect(port);
  ASSERT_GE(oldest, 0);
  send(oldest, "GET /", 5, MSG_NOSIGNAL);
  idle.push_back(oldest);
  for (int i = 0; i < 1030; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  // While all are younger than a second none is closed for the ones
  // beyond the room, which wait in the queue. (On a busy machine the
  // connecting itself may take that long: then there is nothing to see.)
  bool closed = false;
  if (MsSince(start) < 600) {
    EXPECT_EQ(ReadAll(oldest, 200, &closed), "");
    EXPECT_FALSE(closed);
  }
  SleepMs(1200);
  // Now the oldest go, first the one open longest, and the newcomer is served.
  EXPECT_LT(TimedGet(), 2000);
  EXPECT_EQ(ReadAll(oldest, 2000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(ReadAll(idle.back(), 200, &closed), "");
  EXPECT_FALSE(closed);
  for (int fd : idle) close(fd);
}

}  // namespace
}  // namespace qbtest
