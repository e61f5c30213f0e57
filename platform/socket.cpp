/*
 * Linux side of the socket layer: sockets are opened non-blocking and close-on-exec. Socket owns
 * one descriptor (-1 for none), and a move hands it over. The send paths turn a full socket into a
 * bounded wait through WaitWritable rather than blocking. Readiness of many sockets is asked with
 * a single poll in WaitReadable.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace platform {

namespace {

// A peer that stops reading may hold the single-threaded server only this
// long per blocked send.
constexpr int kSendStallSeconds = 10;

bool WaitWritable(int fd) {
  struct pollfd p = {fd, POLLOUT, 0};
  for (;;) {
    // Each EINTR restarts the full wait; a timeout (0) or a poll error gives false and ends the
    // send.
    int n = ::poll(&p, 1, kSendStallSeconds * 1000);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  // A self-move would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

long Socket::Receive(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::recv(fd_, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
    return -1;
  }
}

bool Socket::SendAll(std::string_view data, bool more) {
  // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
  int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
  while (!data.empty()) {
    ssize_t n = ::send(fd_, data.data(), data.size(), flags);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd_)) continue;
    return false;
  }
  return true;
}

bool Socket::SendFileBody(File& file, int64_t length) {
  // The last short segment of a file goes out at once, not after the ACK
  // of the one before it.
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  off_t offset = 0;
  while (offset < length) {
    // sendfile moves offset on by itself, so the loop adds nothing, and bytes 0 to length go out.
    ssize_t n = ::sendfile(fd_, file.Fd(), &offset, static_cast<size_t>(length - offset));
    if (n > 0) continue;
    if (n == 0) return false;  // the file shrank under us
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd_)) continue;
    return false;
  }
  return true;
}

void Socket::DrainPending() {
  char buffer[4096];
  // At most 16 reads of 4096 bytes (64 KiB), so a peer that keeps sending cannot hold the server
  // here. It stops at the first read that finds nothing, fails, or sees the peer's close.
  for (int i = 0; i < 16; ++i) {
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return;
  }
}

void Socket::ShutdownBoth() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void Socket::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 keeps the destructor or a later Close from closing the number again.
  fd_ = -1;
}

Socket Listen(uint16_t port, int backlog, ListenError& error) {
  error = ListenError::None;
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.IsOpen()) {
    error = ListenError::Create;
    // Returning a fresh Socket lets listener's destructor close the failed descriptor.
    return Socket();
  }
  int on = 1;
  ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (::bind(listener.Fd(), reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    error = ListenError::Bind;
    return Socket();
  }
  if (::listen(listener.Fd(), backlog) != 0) {
    error = ListenError::Listen;
    return Socket();
  }
  return listener;
}

Socket Accept(Socket& listener, uint32_t& peer, bool& fatal) {
  fatal = false;
  struct sockaddr_in address = {};
  socklen_t length = sizeof address;
  int fd = ::accept4(listener.Fd(), reinterpret_cast<struct sockaddr*>(&address), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    // A client that gave up between readiness and accept, a signal, or a
    // short lack of descriptors is no reason to stop serving.
    fatal = !(errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ||
              errno == ECONNABORTED || errno == EPROTO || errno == EMFILE ||
              errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
    return Socket();
  }
  // Host byte order; when accepting fails above, peer keeps what it held.
  peer = address.sin_family == AF_INET ? ntohl(address.sin_addr.s_addr) : 0;
  return Socket(fd);
}

bool WaitReadable(const std::vector<int>& fds, int timeoutMs, std::vector<bool>& ready) {
  std::vector<struct pollfd> polls(fds.size());
  for (size_t i = 0; i < fds.size(); ++i) polls[i] = {fds[i], POLLIN, 0};
  ready.assign(fds.size(), false);
  int n = ::poll(polls.data(), polls.size(), timeoutMs);
  // Unlike the single-socket wait, EINTR is not retried but returned as false; any other poll
  // failure returns true with every entry false.
  if (n < 0) return errno != EINTR;
  // Any revents counts, so errors and hang-ups mark a socket ready too.
  for (size_t i = 0; i < fds.size(); ++i) ready[i] = polls[i].revents != 0;
  return true;
}

bool WaitReadable(const Socket& socket, int timeoutMs) {
  struct pollfd p = {socket.Fd(), POLLIN, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

}  // namespace platform
