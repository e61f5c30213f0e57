// The same-user check's own cost per connection: CPU time (user and
// system, the kernel's look-up included) of platform::PeerIsSameUser on
// accepted loopback connections, measured around the checks alone, as the
// server makes it: with the two ends the listener and the accept told.
//
//   bench/peer_check [connections]      (default 20000)
//
// Prints the CPU time per check in microseconds; bench/run.sh prints it
// beside the static page's cost, which includes it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/peer_user.h"
#include "platform/socket.h"

namespace {

double CpuSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::atoi(argv[1]) : 20000;
  constexpr int kBatch = 256;  // connections open at once
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, kBatch) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("listen");
    return 1;
  }
  platform::Socket listening(listener);
  const platform::Endpoint ours = platform::LocalEndpoint(listening);
  double cpu = 0;
  int checked = 0;
  int same = 0;
  std::vector<int> clients;
  std::vector<platform::Socket> accepted;
  std::vector<platform::Endpoint> peers;
  while (checked < total) {
    int batch = total - checked < kBatch ? total - checked : kBatch;
    clients.clear();
    accepted.clear();
    peers.clear();
    for (int i = 0; i < batch; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
      }
      clients.push_back(fd);
      platform::Endpoint peer;
      bool fatal = false;
      accepted.push_back(platform::Accept(listening, peer, fatal));
      peers.push_back(peer);
    }
    double start = CpuSeconds();
    for (const platform::Endpoint& peer : peers) same += platform::PeerIsSameUser(ours, peer) ? 1 : 0;
    cpu += CpuSeconds() - start;
    checked += batch;
    for (int fd : clients) close(fd);
  }
  std::printf("same-user check: %d connections, %d told as this user, %.2f us CPU per check\n",
              checked, same, cpu * 1e6 / checked);
  return same == checked ? 0 : 1;
}
