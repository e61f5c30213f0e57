// The accept loop. Every socket waits in one place: connections are
// accepted as they come, requests are read as their bytes arrive and
// answers written as the clients take them. A request reaches the modules
// only once it is whole, one at a time, in the order the requests became
// whole.
#include <algorithm>

#include "platform/clock.h"
#include "platform/peer_user.h"
#include "platform/signals.h"
#include "server/core/wipe.h"
#include "server/http/http_server.h"
#include "server/http/response.h"

namespace {

// A request must be whole this long after its first byte; a connection
// that sends nothing is closed this long after it was accepted.
constexpr int64_t kRequestTimeoutMs = 10000;
// An answer the client takes no byte of for this long is given up.
constexpr int64_t kSendStallMs = 10000;
// Connections waiting for their request. Browsers open spare connections
// ahead of need; beyond this the incomplete request open longest goes.
constexpr size_t kMaxWaiting = 1024;
// A connection this young is never the one that goes: a browser's request
// may be on its way, and clients that reconnect at once would otherwise
// push out every newcomer.
constexpr int64_t kEvictionGraceMs = 1000;
// Answers under way. Beyond this the one that has gone longest without
// progress is given up, so that clients that never read hold no more than
// this many files and pages.
constexpr size_t kMaxAnswering = 64;
// The longest single wait, so that a stop signal arriving just before a
// wait is seen soon.
constexpr int64_t kMaxWaitMs = 1000;
// Descriptors for every connection, a file for each answer, the listener
// and what the modules open meanwhile.
constexpr size_t kDescriptorsNeeded = kMaxWaiting + 2 * kMaxAnswering + 64;

}  // namespace

bool HttpServer::Run(platform::Socket& listener) {
  // Where the system allows fewer, accepting would fail before the room
  // for connections is used up. Failing that, the backlog holds the rest.
  platform::AllowOpenDescriptors(kDescriptorsNeeded);
  listenerEnd_ = platform::LocalEndpoint(listener);
  for (;;) {
    bool stopping = site_.QuitRequested() || platform::StopSignalled();
    if (stopping) {
      // No new request is taken; the answers under way are finished.
      std::erase_if(connections_, [this](Connection& c) {
        if (!c.answering) Close(c, false);
        return !c.answering;
      });
      if (connections_.empty()) return true;
    }
    int64_t now = platform::MonotonicMs();
    waits_.clear();
    // With no room, the listener is left alone until the oldest waiting
    // connection may go; it would only be ready again at once.
    int64_t roomInMs = stopping ? 0 : MsUntilRoom(now);
    bool listening = !stopping && roomInMs == 0;
    if (listening) waits_.push_back({listener.Fd(), false, false});
    int64_t wait = listening || stopping ? kMaxWaitMs : std::min(kMaxWaitMs, roomInMs);
    // A module's timer (the clipboard's clearing) runs here, between
    // requests, and the wait ends when the next one is due.
    int64_t due = site_.RunTimers(now);
    if (due >= 0) wait = std::min(wait, due);
    for (Connection& c : connections_) {
      // An answer that waits for a module's work is not sent yet; the
      // timers' wait ends when that work is looked at again.
      bool held = !AnswerReady(c);
      waits_.push_back({held ? platform::kNoSocket : c.socket.Fd(), c.answering, false});
      wait = std::min(wait, std::max<int64_t>(0, c.deadlineMs - now));
    }
    if (!platform::WaitReady(waits_, static_cast<int>(wait))) continue;

    now = platform::MonotonicMs();
    size_t first = listening ? 1 : 0;
    size_t count = connections_.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      Connection& c = connections_[i];
      bool keep = true;
      if (waits_[first + i].ready) keep = c.answering ? Send(c, now) : Receive(c, now);
      if (keep && now >= c.deadlineMs) {
        Close(c, false);
        keep = false;
      }
      if (!keep) continue;
      if (kept != i) connections_[kept] = std::move(c);
      ++kept;
    }
    connections_.resize(kept);
    if (listening && waits_[0].ready && !AcceptWaiting(listener, now)) return false;
  }
}

bool HttpServer::AcceptWaiting(platform::Socket& listener, int64_t now) {
  // In a burst every waiting connection is taken at once. One at a time, a
  // second accept would only find none, a system call for nothing: then
  // each wake takes one, and every so often one wake looks for a burst.
  constexpr uint32_t kLookForBurst = 16;
  const bool takeAll = burst_ || ++calmWakes_ % kLookForBurst == 0;
  size_t taken = 0;
  // Taken only while there is room or a connection that may go for it.
  while ((takeAll || taken == 0) && !site_.QuitRequested() && MsUntilRoom(now) == 0) {
    platform::Endpoint peer;
    bool fatal = false;
    platform::Socket socket = platform::Accept(listener, peer, fatal);
    if (fatal) return false;
    if (!socket.IsOpen()) break;
    ++taken;
    // Only this machine's own loopback address is served; anyone else is
    // closed at once without a byte.
    if (peer.address != platform::kLoopbackAddress) continue;
    MakeRoom();
    Connection c;
    c.socket = std::move(socket);
    // Another account of this machine is refused: its request is read
    // (so the refusal is not lost to a reset) and never reaches a module.
    c.otherUser = !platform::PeerIsSameUser(listenerEnd_, peer);
    c.acceptedMs = now;
    c.deadlineMs = now + kRequestTimeoutMs;
    // On loopback the request has often arrived with the connection.
    if (Receive(c, now)) connections_.push_back(std::move(c));
  }
  burst_ = taken > 1;
  return true;
}

size_t HttpServer::Waiting(const Connection** longest) const {
  size_t waiting = 0;
  *longest = nullptr;
  // In order of acceptance: the first waiting one has been open longest.
  for (const Connection& c : connections_) {
    if (c.answering) continue;
    if (waiting++ == 0) *longest = &c;
  }
  return waiting;
}

int64_t HttpServer::MsUntilRoom(int64_t now) const {
  const Connection* longest = nullptr;
  if (Waiting(&longest) < kMaxWaiting) return 0;
  return std::max<int64_t>(0, longest->acceptedMs + kEvictionGraceMs - now);
}

void HttpServer::MakeRoom() {
  const Connection* longest = nullptr;
  if (Waiting(&longest) < kMaxWaiting) return;
  auto it = connections_.begin() + (longest - connections_.data());
  Close(*it, false);
  connections_.erase(it);
}

bool HttpServer::Receive(Connection& c, int64_t now) {
  char buffer[65536];
  for (;;) {
    size_t room = std::min(c.request.Room(), sizeof buffer);
    long n = c.socket.Receive(buffer, room);
    if (n == -2) return true;
    // A request that ends before it is whole reaches no module.
    if (n <= 0) {
      Close(c, false);
      return false;
    }
    if (!c.request.Started()) c.deadlineMs = now + kRequestTimeoutMs;
    IncomingRequest::State state = c.request.Add(std::string_view(buffer, static_cast<size_t>(n)));
    if (state != IncomingRequest::State::Reading) return StartAnswer(c, now);
    // Another user's form body is not read: the header block is enough.
    if (c.otherUser && c.request.HeadArrived()) return StartAnswer(c, now);
    // A full buffer may have left more behind.
    if (static_cast<size_t>(n) < room) return true;
  }
}

bool HttpServer::StartAnswer(Connection& c, int64_t now) {
  // After a confirmed stop only the answers under way are finished.
  if (site_.QuitRequested()) {
    Close(c, false);
    return false;
  }
  size_t answering = 0;
  Connection* stalled = nullptr;
  for (Connection& other : connections_) {
    if (!other.answering || other.deadlineMs == 0) continue;
    ++answering;
    if (stalled == nullptr || other.deadlineMs < stalled->deadlineMs) stalled = &other;
  }
  // Given up at the next look at the deadlines.
  if (answering >= kMaxAnswering) stalled->deadlineMs = 0;
  c.answering = true;
  int64_t started = platform::MonotonicMs();
  Handle(c);
  // While a module works (or waits for the user) no other connection is
  // served, so that time does not count against them.
  int64_t spent = platform::MonotonicMs() - started;
  if (spent > 0)
    for (Connection& other : connections_)
      if (other.deadlineMs != 0) other.deadlineMs += spent;
  now += spent;
  c.deadlineMs = now + kSendStallMs;
  c.waitingFor = site_.TakeWaitingAnswer();
  if (!AnswerReady(c)) return true;
  return Send(c, now);
}

bool HttpServer::AnswerReady(Connection& c) {
  if (c.waitingFor == 0) return true;
  int outcome = site_.WaitingOutcome(c.waitingFor);
  if (outcome < 0) return false;
  c.waitingFor = 0;
  if (outcome > 0) {
    // The page built for a failure is not needed.
    if (c.answer.wipeBody)
      WipeString(c.answer.body);
    else
      Reuse(c.answer.body);
    c.answer = Outgoing();
    NoContentAnswer(c.answer);
  }
  return true;
}

bool HttpServer::Send(Connection& c, int64_t now) {
  bool moved = false;
  switch (c.answer.SendSome(c.socket, moved)) {
    case Outgoing::Progress::Done:
      Close(c, true);
      return false;
    case Outgoing::Progress::Failed:
      Close(c, false);
      return false;
    case Outgoing::Progress::Waiting:
      if (moved) c.deadlineMs = now + kSendStallMs;
      return true;
  }
  return true;
}

void HttpServer::Close(Connection& c, bool answered) {
  // Bytes the client sent beyond its request are read first, or closing
  // would reset the connection under the answer still in flight.
  if (answered && c.request.MayLeaveBytesUnread()) c.socket.DrainPending();
  c.socket.CloseConnection();
  c.answer.file.Close();
  if (c.answer.wipeBody)
    WipeString(c.answer.body);
  else
    Reuse(c.answer.body);
}
