// The accept loop. Connections are accepted as they come, but a request is
// handled only once its text has arrived, so a browser's idle spare
// connection never holds the server. Requests are still served strictly
// one at a time, in the order their connections were accepted.
#include <exception>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/notify.h"
#include "platform/signals.h"
#include "server/core/http_server.h"
#include "server/core/request_parser.h"

namespace {

// A connection that sends no complete request within this time is closed
// without an answer.
constexpr int64_t kRequestTimeoutMs = 10000;
// Idle connections kept at most; the oldest goes first beyond that.
constexpr size_t kMaxPending = 64;
// The longest single wait, so that a stop signal arriving just before a
// wait is seen soon.
constexpr int64_t kMaxWaitMs = 1000;

struct PendingConnection {
  platform::Socket socket;
  std::string received;
  int64_t deadlineMs = 0;
};

// A request is complete at its blank line, at the collection limit, or
// when the peer stopped sending.
bool RequestComplete(const std::string& received) {
  return received.size() >= kHeaderBlockLimit || received.find("\r\n\r\n") != std::string::npos;
}

// drain: bytes beyond the request may still wait unread; they are read
// first, or closing would reset the connection under the answer.
void CloseConnection(platform::Socket& socket, bool drain = true) {
  if (drain) socket.DrainPending();
  socket.ShutdownBoth();
  socket.Close();
}

enum class ReadState { Waiting, Complete, Failed };

ReadState ReadRequestText(PendingConnection& pending) {
  char buffer[kHeaderBlockLimit];
  size_t room = kHeaderBlockLimit - pending.received.size();
  long n = pending.socket.Receive(buffer, room);
  if (n == -2) return ReadState::Waiting;
  if (n < 0) return ReadState::Failed;
  if (n == 0) return pending.received.empty() ? ReadState::Failed : ReadState::Complete;
  pending.received.append(buffer, static_cast<size_t>(n));
  return RequestComplete(pending.received) ? ReadState::Complete : ReadState::Waiting;
}

}  // namespace

void HttpServer::Serve(platform::Socket& connection, const std::string& received) {
  try {
    HandleConnection(connection, received);
  } catch (const std::bad_alloc&) {
    platform::ShowMessage("メモリの確保に失敗しました。\n空きメモリ容量の不足などが考えられます。");
  } catch (const std::exception&) {
    // One failed request must not end the server; its connection just closes.
  }
  // A GET that ended at its blank line left nothing unread.
  bool exact = received.starts_with("GET ") && received.ends_with("\r\n\r\n");
  CloseConnection(connection, !exact);
}

bool HttpServer::Run(platform::Socket& listener) {
  std::vector<PendingConnection> pending;  // in order of acceptance
  std::vector<int> fds;
  std::vector<bool> ready;
  while (!site_.QuitRequested() && !platform::StopSignalled()) {
    fds.assign(1, listener.Fd());
    int64_t now = platform::MonotonicMs();
    int64_t wait = kMaxWaitMs;
    for (const PendingConnection& p : pending) {
      fds.push_back(p.socket.Fd());
      int64_t left = p.deadlineMs > now ? p.deadlineMs - now : 0;
      if (left < wait) wait = left;
    }
    if (!platform::WaitReadable(fds, static_cast<int>(wait), ready)) continue;

    // Requests first, oldest connection first; a stop ends the loop at once.
    // Those still waiting move up in place, keeping their order.
    now = platform::MonotonicMs();
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      PendingConnection& p = pending[i];
      ReadState state = ready[i + 1] ? ReadRequestText(p) : ReadState::Waiting;
      if (state == ReadState::Complete && !site_.QuitRequested()) {
        Serve(p.socket, p.received);
      } else if (state == ReadState::Waiting && now < p.deadlineMs) {
        if (kept != i) pending[kept] = std::move(p);
        ++kept;
      } else {
        CloseConnection(p.socket);
      }
    }
    pending.resize(kept);
    if (site_.QuitRequested()) break;
    if (!ready[0]) continue;

    for (;;) {
      uint32_t peer = 0;
      bool fatal = false;
      platform::Socket connection = platform::Accept(listener, peer, fatal);
      if (fatal) return false;
      if (!connection.IsOpen()) break;
      // Only this machine's own loopback address is served; anyone else is
      // closed at once without a byte.
      if (peer != platform::kLoopbackAddress) {
        connection.Close();
        continue;
      }
      PendingConnection fresh{std::move(connection), std::string(), now + kRequestTimeoutMs};
      // On loopback the request has often arrived with the connection.
      ReadState state = ReadRequestText(fresh);
      if (state == ReadState::Complete) {
        Serve(fresh.socket, fresh.received);
        if (site_.QuitRequested()) break;
        continue;
      }
      if (state == ReadState::Failed) {
        CloseConnection(fresh.socket);
        continue;
      }
      if (pending.size() >= kMaxPending) {
        CloseConnection(pending.front().socket);
        pending.erase(pending.begin());
      }
      pending.push_back(std::move(fresh));
    }
  }
  for (PendingConnection& p : pending) CloseConnection(p.socket);
  return true;
}
