// The owner of a loopback client's socket, asked of the kernel's socket
// diagnostics: one inet_diag request for the exact address pair of the
// connection, seen from the client's side, over a netlink socket that stays
// open for the next connection. Only an established socket with an owner
// counts: a client that has closed already leaves a time-wait socket, which
// the kernel reports as owned by uid 0 with no inode.
#include "platform/peer_user.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/socket.h"

namespace platform {

namespace {

// The netlink socket, opened at the first check and kept: one thread asks.
Socket diagSocket;

// The connection's two ends: ours (local) and the client's (remote).
struct AddressPair {
  sockaddr_storage local = {};
  sockaddr_storage remote = {};
};

bool GetAddresses(int fd, AddressPair& pair) {
  socklen_t length = sizeof pair.local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&pair.local), &length) != 0) return false;
  length = sizeof pair.remote;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&pair.remote), &length) != 0) return false;
  return pair.local.ss_family == pair.remote.ss_family &&
         (pair.local.ss_family == AF_INET || pair.local.ss_family == AF_INET6);
}

// The port of an IPv4 or IPv6 address, in network order.
uint16_t PortOf(const sockaddr_storage& address) {
  return address.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                                      : reinterpret_cast<const sockaddr_in6&>(address).sin6_port;
}

// The address bytes as inet_diag holds them: 4 for IPv4, 16 for IPv6.
void CopyAddress(const sockaddr_storage& address, uint32_t (&out)[4]) {
  if (address.ss_family == AF_INET)
    std::memcpy(out, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, sizeof(in_addr));
  else
    std::memcpy(out, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, sizeof(in6_addr));
}

// The IPv4 address in its IPv4-mapped IPv6 form (::ffff:a.b.c.d), as an
// AF_INET6 socket connected to an IPv4 address holds it.
void MapToIPv6(uint32_t (&address)[4]) {
  address[3] = address[0];
  address[0] = 0;
  address[1] = 0;
  address[2] = htonl(0xFFFF);
}

// Fills the request's socket id with the client's socket as the kernel
// sees it: its source is the client's end, its destination ours.
void SetClientSocketId(const AddressPair& pair, inet_diag_req_v2& request) {
  inet_diag_sockid& id = request.id;
  id.idiag_sport = PortOf(pair.remote);
  id.idiag_dport = PortOf(pair.local);
  CopyAddress(pair.remote, id.idiag_src);
  CopyAddress(pair.local, id.idiag_dst);
}

// What the kernel said to one look-up.
enum class Reply {
  Owner,     // an established socket with an owner, which is given
  NoOwner,   // no such socket, or not established, or without an owner
  Garbled,   // no answer to this request: the socket is out of step
};

// Sends the look-up and reads its one answer. Only an answer about the
// socket asked for counts, and only when it is established and has an
// owner (an inode).
Reply AskOwner(int diag, const inet_diag_req_v2& request, uint32_t sequence, uid_t& owner) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message = {};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // No NLM_F_DUMP: the kernel looks up the one socket named by the id.
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = sequence;
  message.request = request;
  sockaddr_nl kernel = {};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(diag, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(sizeof message)) return Reply::Garbled;

  alignas(nlmsghdr) char answer[8192];
  ssize_t got;
  do {
    // The kernel queues its answer before sendto returns: never wait.
    got = ::recv(diag, answer, sizeof answer, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < static_cast<ssize_t>(sizeof(nlmsghdr))) return Reply::Garbled;
  const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
  if (!NLMSG_OK(header, static_cast<unsigned>(got)) || header->nlmsg_seq != sequence) return Reply::Garbled;
  // An error answer: the kernel knows no such socket.
  if (header->nlmsg_type == NLMSG_ERROR) return Reply::NoOwner;
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
    return Reply::Garbled;
  const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
  // The answer must be about the socket asked for, not another one.
  if (std::memcmp(&found->id.idiag_src, &request.id.idiag_src, sizeof request.id.idiag_src) != 0 ||
      std::memcmp(&found->id.idiag_dst, &request.id.idiag_dst, sizeof request.id.idiag_dst) != 0 ||
      found->id.idiag_sport != request.id.idiag_sport || found->id.idiag_dport != request.id.idiag_dport)
    return Reply::NoOwner;
  // The exact look-up finds time-wait sockets whatever the state filter.
  if (found->idiag_state != TCP_ESTABLISHED || found->idiag_inode == 0) return Reply::NoOwner;
  owner = static_cast<uid_t>(found->idiag_uid);
  return Reply::Owner;
}

// Asks for the owner of the client's socket described by request over the
// kept netlink socket; false when there is no such established socket.
bool LookUpOwner(const inet_diag_req_v2& request, uid_t& owner) {
  static uint32_t sequence = 0;
  if (!diagSocket.IsOpen()) diagSocket = Socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!diagSocket.IsOpen()) return false;
  Reply reply = AskOwner(static_cast<int>(diagSocket.Fd()), request, ++sequence, owner);
  // After no answer the next look-up starts on a fresh socket, so that no
  // late answer to this one is taken for the next one's.
  if (reply == Reply::Garbled) diagSocket.Close();
  return reply == Reply::Owner;
}

// The owner of the client's socket of pair, asked of the kernel, compared
// with our own user.
bool SameUserAtOtherEnd(const AddressPair& pair) {
  inet_diag_req_v2 request = {};
  request.sdiag_family = static_cast<uint8_t>(pair.local.ss_family);
  request.sdiag_protocol = IPPROTO_TCP;
  request.idiag_states = 1U << TCP_ESTABLISHED;
  request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  SetClientSocketId(pair, request);

  uid_t owner = 0;
  bool found = LookUpOwner(request, owner);
  if (!found && pair.local.ss_family == AF_INET) {
    // A dual-stack client: an AF_INET6 socket connected to ::ffff:127.0.0.1.
    request.sdiag_family = AF_INET6;
    MapToIPv6(request.id.idiag_src);
    MapToIPv6(request.id.idiag_dst);
    found = LookUpOwner(request, owner);
  }
  // The server never changes its user: asked once.
  static const uid_t ours = ::geteuid();
  return found && owner == ours;
}

void SetIPv4(const Endpoint& end, sockaddr_storage& out) {
  auto& address = reinterpret_cast<sockaddr_in&>(out);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(end.address);
  address.sin_port = htons(end.port);
}

}  // namespace

bool PeerIsSameUser(const Socket& connection) {
  AddressPair pair;
  return GetAddresses(static_cast<int>(connection.Fd()), pair) && SameUserAtOtherEnd(pair);
}

bool PeerIsSameUser(const Endpoint& ours, const Endpoint& theirs) {
  if (ours.port == 0 || theirs.port == 0) return false;
  AddressPair pair;
  SetIPv4(ours, pair.local);
  SetIPv4(theirs, pair.remote);
  return SameUserAtOtherEnd(pair);
}

}  // namespace platform
