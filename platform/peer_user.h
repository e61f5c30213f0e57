// Who is at the other end of a loopback connection: the server serves only
// the local user who started it, never another account on the same machine.
#pragma once

namespace platform {

class Socket;

// True when the process at the other end of connection runs as the same
// user as this process. False when it runs as another user, and when that
// cannot be told: a failed look-up refuses.
bool PeerIsSameUser(const Socket& connection);

}  // namespace platform
