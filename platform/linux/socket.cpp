#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace platform {

bool StartSockets() { return true; }

Socket& Socket::operator=(Socket&& other) noexcept {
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

long Socket::Send(std::string_view first, std::string_view second, bool more) {
  struct iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                           {const_cast<char*>(second.data()), second.size()}};
  struct msghdr message = {};
  message.msg_iov = parts;
  message.msg_iovlen = second.empty() ? 1 : 2;
  int flags = MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0);
  for (;;) {
    ssize_t n = ::sendmsg(fd_, &message, flags);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
    return -1;
  }
}

long Socket::SendFile(File& file, int64_t& offset, int64_t end) {
  if (offset >= end) return 0;
  // The last short segment of a file goes out at once, not after the ACK
  // of the one before it.
  if (offset == 0) {
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  for (;;) {
    off_t at = static_cast<off_t>(offset);
    ssize_t n = ::sendfile(fd_, file.Fd(), &at, static_cast<size_t>(end - offset));
    if (n > 0) {
      offset = at;
      return static_cast<long>(n);
    }
    if (n == 0) return -1;  // the file shrank under us
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -2;
    return -1;
  }
}

void Socket::DrainPending() {
  char buffer[4096];
  for (int i = 0; i < 16; ++i) {
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return;
  }
}

void Socket::CloseConnection() {
  // close() alone sends what is queued and then the end, as this process
  // holds the one descriptor of the socket (every one is close-on-exec, and
  // a helper child closes what it inherits at once).
  Close();
}

void Socket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Socket Listen(uint16_t port, int backlog, ListenError& error) {
  error = ListenError::None;
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.IsOpen()) {
    error = ListenError::Create;
    return Socket();
  }
  int on = 1;
  ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  // Loopback only: another machine never reaches the server at all.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener.Fd(), reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    error = errno == EADDRINUSE ? ListenError::BindInUse
            : errno == EACCES   ? ListenError::BindDenied
                                : ListenError::Bind;
    return Socket();
  }
  if (::listen(listener.Fd(), backlog) != 0) {
    error = ListenError::Listen;
    return Socket();
  }
  // A connection is handed over once its request has begun to arrive (or,
  // for one that sends nothing, about a second later), so taking it needs
  // no second look before its request can be read.
  int deferSeconds = 1;
  ::setsockopt(listener.Fd(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
  return listener;
}

Socket Accept(Socket& listener, Endpoint& peer, bool& fatal) {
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
  peer = Endpoint();
  if (address.sin_family == AF_INET) peer = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
  return Socket(fd);
}

Endpoint LocalEndpoint(const Socket& socket) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof address;
  if (::getsockname(socket.Fd(), reinterpret_cast<struct sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET)
    return Endpoint();
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

bool AllowOpenDescriptors(size_t count) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= count) return true;
  // The soft limit may rise up to the hard one without privilege.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= count ? count : limit.rlim_max;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= count;
}

bool WaitReady(std::vector<Waiting>& waits, int timeoutMs) {
  // One thread serves: the poll list is kept for the next wait.
  static std::vector<struct pollfd> polls;
  polls.resize(waits.size());
  for (size_t i = 0; i < waits.size(); ++i)
    polls[i] = {static_cast<int>(waits[i].fd), static_cast<short>(waits[i].forWrite ? POLLOUT : POLLIN), 0};
  int n = ::poll(polls.data(), polls.size(), timeoutMs);
  for (size_t i = 0; i < waits.size(); ++i) waits[i].ready = n > 0 && polls[i].revents != 0;
  return n >= 0 || errno != EINTR;
}

}  // namespace platform
