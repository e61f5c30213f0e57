// A flood of local clients that trickle header bytes and reconnect as soon
// as they are closed takes no browser's request: every normal GET sent
// meanwhile is answered.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "portal_server.h"

namespace qbtest {
namespace {

constexpr int kTricklers = 280;
constexpr int kGets = 60;
// Time between two normal GETs: the GETs span more than the 10 s after
// which the server closes an unfinished request, so the flood reconnects
// while they run.
constexpr int kGetPauseMs = 200;

// Keeps kTricklers connections open, each sending one more byte of a header
// block that never ends every few hundred milliseconds, and opens a new one
// for each that the server closes.
class Flood {
 public:
  explicit Flood(int port) : port_(port), thread_([this] { Run(); }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  int Reconnects() const { return reconnects_; }

 private:
  void Run() {
    const std::string head = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    std::vector<int> fds(kTricklers, -1);
    std::vector<size_t> sent(kTricklers, 0);
    for (int round = 0; !stop_; ++round) {
      for (int i = 0; i < kTricklers && !stop_; ++i) {
        if (fds[i] >= 0 && Closed(fds[i])) {
          close(fds[i]);
          fds[i] = -1;
          ++reconnects_;
        }
        if (fds[i] < 0) {
          fds[i] = Connect(port_);
          sent[i] = 0;
          continue;
        }
        // A tenth of them at each round: one byte every 500 ms or so.
        if ((round + i) % 10 != 0) continue;
        char byte = sent[i] < head.size() ? head[sent[i]] : 'a';
        if (send(fds[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++sent[i];
      }
      SleepMs(50);
    }
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  static bool Closed(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char buffer[512];
    return recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
  }

  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

class FloodTest : public PortalServerTest {};

TEST_F(FloodTest, TricklingClientsThatReconnectTakeNoBrowsersRequest) {
  portal.Write("index.html", "page");
  StartServer();
  int answered = 0;
  {
    Flood flood(port);
    SleepMs(1500);  // the flood is in full swing
    for (int i = 0; i < kGets; ++i) {
      Answer answer = Split(GetPage("/index.html"));
      if (answer.status == "HTTP/1.0 200 OK" && answer.body == "page")
        ++answered;
      else
        ADD_FAILURE() << "GET " << i << " got: " << answer.status;
      SleepMs(kGetPauseMs);
    }
    EXPECT_GT(flood.Reconnects(), 0) << "the flood never had to reconnect";
  }
  EXPECT_EQ(answered, kGets);
  EXPECT_TRUE(server.Running());
}

}  // namespace
}  // namespace qbtest
