#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/file.h"

namespace platform {

namespace {

SOCKET Handle(SocketHandle fd) { return static_cast<SOCKET>(fd); }

bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }

bool SetNonBlocking(SOCKET s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

}  // namespace

bool StartSockets() {
  static const bool started = [] {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    std::atexit([] { WSACleanup(); });
    return true;
  }();
  return started;
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = kNoSocket;
  }
  return *this;
}

long Socket::Receive(char* buffer, size_t size) {
  int want = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
  int n = ::recv(Handle(fd_), buffer, want, 0);
  if (n >= 0) return n;
  return WouldBlock() ? -2 : -1;
}

long Socket::Send(std::string_view first, std::string_view second, bool more) {
  (void)more;  // Windows holds no short segment back for a later one
  WSABUF parts[2] = {{static_cast<ULONG>(first.size()), const_cast<char*>(first.data())},
                     {static_cast<ULONG>(second.size()), const_cast<char*>(second.data())}};
  DWORD sent = 0;
  if (WSASend(Handle(fd_), parts, second.empty() ? 1 : 2, &sent, 0, nullptr, nullptr) == 0)
    return static_cast<long>(sent);
  return WouldBlock() ? -2 : -1;
}

long Socket::SendFile(File& file, int64_t& offset, int64_t end) {
  if (offset >= end) return 0;
  // Read at the offset and send what the socket takes; what it does not
  // take is read again next time.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.Fd()));
  char buffer[65536];
  int64_t want = end - offset < static_cast<int64_t>(sizeof buffer) ? end - offset : sizeof buffer;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(want), &got, &at) || got == 0) return -1;  // shrank
  int n = ::send(Handle(fd_), buffer, static_cast<int>(got), 0);
  if (n < 0) return WouldBlock() ? -2 : -1;
  offset += n;
  return n;
}

void Socket::DrainPending() {
  char buffer[4096];
  for (int i = 0; i < 16; ++i) {
    if (::recv(Handle(fd_), buffer, sizeof buffer, 0) <= 0) return;
  }
}

void Socket::CloseConnection() {
  if (fd_ != kNoSocket) ::shutdown(Handle(fd_), SD_BOTH);
  Close();
}

void Socket::Close() {
  if (fd_ != kNoSocket) ::closesocket(Handle(fd_));
  fd_ = kNoSocket;
}

Socket Listen(uint16_t port, int backlog, ListenError& error) {
  error = ListenError::None;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = ListenError::Create;
    return Socket();
  }
  Socket listener(static_cast<SocketHandle>(s));
  // Another program may not bind the same port over ours (Windows lets it
  // with SO_REUSEADDR, so that is never set).
  BOOL on = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (!SetNonBlocking(s)) {
    error = ListenError::Create;
    return Socket();
  }
  // Only this machine's programs can connect.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int e = WSAGetLastError();
    error = e == WSAEADDRINUSE ? ListenError::BindInUse : e == WSAEACCES ? ListenError::BindDenied : ListenError::Bind;
    return Socket();
  }
  if (::listen(s, backlog) != 0) {
    error = ListenError::Listen;
    return Socket();
  }
  return listener;
}

Socket Accept(Socket& listener, Endpoint& peer, bool& fatal) {
  fatal = false;
  sockaddr_in address{};
  int length = sizeof address;
  SOCKET s = ::accept(Handle(listener.Fd()), reinterpret_cast<sockaddr*>(&address), &length);
  if (s == INVALID_SOCKET) {
    // A client that gave up between readiness and accept, or a short lack
    // of resources, is no reason to stop serving.
    int e = WSAGetLastError();
    fatal = !(e == WSAEWOULDBLOCK || e == WSAECONNRESET || e == WSAEINTR || e == WSAEMFILE ||
              e == WSAENOBUFS || e == WSAENETDOWN);
    return Socket();
  }
  Socket connection(static_cast<SocketHandle>(s));
  if (!SetNonBlocking(s)) return Socket();
  peer = Endpoint();
  if (address.sin_family == AF_INET) peer = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
  return connection;
}

Endpoint LocalEndpoint(const Socket& socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (::getsockname(Handle(socket.Fd()), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET)
    return Endpoint();
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// Sockets are handles without a per-process count. File's descriptors
// come from the C run-time's table, whose size is fixed.
bool AllowOpenDescriptors(size_t count) {
  constexpr size_t kRuntimeDescriptors = 2048;
  return count <= kRuntimeDescriptors;
}

bool WaitReady(std::vector<Waiting>& waits, int timeoutMs) {
  // One thread serves: the poll list is kept for the next wait.
  static std::vector<WSAPOLLFD> polls;
  polls.resize(waits.size());
  for (size_t i = 0; i < waits.size(); ++i)
    polls[i] = {Handle(waits[i].fd), static_cast<short>(waits[i].forWrite ? POLLOUT : POLLIN), 0};
  int n = polls.empty() ? (Sleep(static_cast<DWORD>(timeoutMs)), 0)
                        : WSAPoll(polls.data(), static_cast<ULONG>(polls.size()), timeoutMs);
  for (size_t i = 0; i < waits.size(); ++i) waits[i].ready = n > 0 && polls[i].revents != 0;
  return true;
}

}  // namespace platform
