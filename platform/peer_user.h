// Who is at the other end of a loopback connection: the server serves only
// the local user who started it, never another account on the same machine.
#pragma once

namespace platform {

class Socket;
struct Endpoint;

// True when the process at the other end of connection runs as the same
// user as this process. False when it runs as another user, and when that
// cannot be told: a failed look-up refuses.
bool PeerIsSameUser(const Socket& connection);
// The same for an IPv4 connection whose two ends are known already (from
// the listener and the accept), which spares asking the socket for them.
bool PeerIsSameUser(const Endpoint& ours, const Endpoint& theirs);

}  // namespace platform
