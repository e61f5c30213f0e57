// TCP sockets: listening, accepting, readiness waits and sending. Every
// call returns at once: the server waits for many sockets in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class File;

// The system's handle of a socket: a descriptor on Linux, a SOCKET (a
// pointer-sized number) on Windows; -1 for none on both.
using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// Starts the system's socket library once per process; false when it
// cannot be had (on systems that need no start, always true).
bool StartSockets();

// A connected or listening socket, closed when the object goes away.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SocketHandle fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close(); }

  bool IsOpen() const { return fd_ != kNoSocket; }
  SocketHandle Fd() const { return fd_; }

  // One receive of at most size bytes: the count, 0 when the peer closed,
  // -1 on error, -2 when nothing is there yet (the socket never blocks).
  long Receive(char* buffer, size_t size);
  // One send of first and then second, as far as the socket takes them:
  // the count sent, -2 when the socket takes nothing now, -1 when the peer
  // went away. more: further data follows at once, so the kernel may hold
  // back a short segment (headers before a file body).
  long Send(std::string_view first, std::string_view second = {}, bool more = false);
  // Sends file bytes from offset up to end as far as the socket takes them,
  // moving offset on: the count sent, -2 when the socket takes nothing now,
  // -1 on failure (also when the file shrank under us).
  long SendFile(File& file, int64_t& offset, int64_t end);
  // Reads and drops whatever has already arrived, so that closing does
  // not reset the connection under an answer still in flight.
  void DrainPending();
  // Closes a connection whose answer is on its way: the client still gets
  // every byte sent, then the end of the connection.
  void CloseConnection();
  void Close();

 private:
  SocketHandle fd_ = kNoSocket;
};

// Bind failures say why where the system tells: the port is taken, or it
// needs rights the user lacks (a port below 1024).
enum class ListenError { None, Create, Bind, BindInUse, BindDenied, Listen };

// Opens a TCP listener on the loopback address 127.0.0.1 at port.
Socket Listen(uint16_t port, int backlog, ListenError& error);

// One end of an IPv4 connection, address and port in host order.
struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

// Accepts one waiting connection. peer gets the client's end as the
// accept itself tells it (address 0 when it is not IPv4). Returns a closed
// socket and sets fatal when accepting failed for a reason other than a
// connection that went away before it was taken.
Socket Accept(Socket& listener, Endpoint& peer, bool& fatal);

// The address and port socket is bound to; port 0 when that cannot be told.
// Every connection a listener bound to one address accepts has this end.
Endpoint LocalEndpoint(const Socket& socket);

constexpr uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1

// One socket to wait for: readable, or writable when forWrite. ready is
// set when it is (or when it failed, which the next call then tells).
struct Waiting {
  SocketHandle fd = kNoSocket;
  bool forWrite = false;
  bool ready = false;
};

// Lets this process hold at least count open sockets and files where the
// system's limit for it is lower (never lowering it); false when the limit
// stays below count.
bool AllowOpenDescriptors(size_t count);

// Waits until one of the sockets is ready or timeoutMs passes. Returns
// false only when interrupted by a signal.
bool WaitReady(std::vector<Waiting>& waits, int timeoutMs);

}  // namespace platform
