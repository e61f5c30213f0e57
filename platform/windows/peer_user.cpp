#include "platform/peer_user.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace platform {

namespace {

// The two ends of the connection in the form the TCP table uses (network
// byte order, the port in the low 16 bits).
struct Ends {
  DWORD localAddr, localPort, remoteAddr, remotePort;
};

bool EndsOf(SOCKET s, Ends& ends) {
  sockaddr_in local{}, remote{};
  int size = sizeof local;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET) return false;
  size = sizeof remote;
  if (getpeername(s, reinterpret_cast<sockaddr*>(&remote), &size) != 0 || remote.sin_family != AF_INET) return false;
  ends = {local.sin_addr.s_addr, local.sin_port, remote.sin_addr.s_addr, remote.sin_port};
  return true;
}

// The table of the family's TCP connections with their owning processes;
// empty when it cannot be read.
std::vector<unsigned char> TcpTable(ULONG family) {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size);
    status = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family,
                                 TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  if (status != NO_ERROR) buffer.clear();
  return buffer;
}

// The IPv4 address (network order) in its IPv4-mapped IPv6 form.
void MappedAddress(DWORD address, UCHAR (&out)[16]) {
  std::memset(out, 0, sizeof out);
  out[10] = 0xFF;
  out[11] = 0xFF;
  std::memcpy(out + 12, &address, 4);
}

// The process that owns the other end: the established row whose local end
// is our remote one and whose remote end is our local one, in the IPv4
// table or, for a dual-stack client connected to ::ffff:127.0.0.1, in
// the IPv6 one. 0 when none: a closed client's row is no longer
// established, and a time-wait row has no owner.
DWORD PeerProcess(const Ends& ends) {
  std::vector<unsigned char> buffer = TcpTable(AF_INET);
  if (!buffer.empty()) {
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      if (row.dwState == MIB_TCP_STATE_ESTAB && row.dwLocalAddr == ends.remoteAddr &&
          (row.dwLocalPort & 0xFFFF) == ends.remotePort && row.dwRemoteAddr == ends.localAddr &&
          (row.dwRemotePort & 0xFFFF) == ends.localPort)
        return row.dwOwningPid;
    }
  }
  buffer = TcpTable(AF_INET6);
  if (buffer.empty()) return 0;
  UCHAR remote[16], local[16];
  MappedAddress(ends.remoteAddr, remote);
  MappedAddress(ends.localAddr, local);
  const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCP6ROW_OWNER_PID& row = table->table[i];
    if (row.dwState == MIB_TCP_STATE_ESTAB && std::memcmp(row.ucLocalAddr, remote, 16) == 0 &&
        (row.dwLocalPort & 0xFFFF) == ends.remotePort && std::memcmp(row.ucRemoteAddr, local, 16) == 0 &&
        (row.dwRemotePort & 0xFFFF) == ends.localPort)
      return row.dwOwningPid;
  }
  return 0;
}

// The user of a process's token, copied into sid; false when it cannot be read.
bool TokenUserOf(HANDLE process, std::vector<unsigned char>& sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> info(size);
  bool ok = size > 0 && GetTokenInformation(token, TokenUser, info.data(), size, &size);
  CloseHandle(token);
  if (!ok) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(user)) return false;
  sid.assign(static_cast<unsigned char*>(user), static_cast<unsigned char*>(user) + GetLengthSid(user));
  return true;
}

// Wine's ntdll says so. Only there is the host's table read: on Windows,
// drive Z: may be any medium and its files anybody's.
bool UnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// The whole of a host file read through drive Z:; empty when unreadable.
std::string HostFile(const wchar_t* path) {
  std::string text;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[16384];
  DWORD got = 0;
  while (text.size() < (16u << 20) && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// The host's socket of local and remote end in one of its TCP tables:
// its state, uid and inode. "sl local rem st tx:rx tr:when retrnsmt uid
// timeout inode ...", addresses as "0100007F:1F90": the address's 32-bit
// words each read as a little-endian number, the port in host order.
struct HostRow {
  unsigned state = 0;
  long uid = -1;
  unsigned long inode = 0;
};

bool FindHostRow(const std::string& text, const std::string& local, const std::string& remote, HostRow& found) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    char rowLocal[64], rowRemote[64];
    HostRow row;
    if (std::sscanf(text.c_str() + pos, " %*s %63s %63s %x %*s %*s %*s %ld %*s %lu", rowLocal, rowRemote, &row.state,
                    &row.uid, &row.inode) == 5 &&
        local == rowLocal && remote == rowRemote) {
      found = row;
      return true;
    }
    pos = eol + 1;
  }
  return false;
}

// Under Wine the TCP table names no owning process (its owner is always
// 0), but the host's own tables are readable as files: there both ends of
// a loopback connection appear with the Unix user of their socket. The
// client's end must be established and owned (a closed client leaves a
// time-wait row of uid 0 and inode 0); a dual-stack client's end is in
// the IPv6 table in its IPv4-mapped form. False when not under Wine, or
// a file or either row is missing.
bool HostTableSameUser(const Ends& ends) {
  if (!UnderWine()) return false;
  auto end = [](const char* prefix, DWORD addr, DWORD port) {
    char out[64];
    std::snprintf(out, sizeof out, "%s%08lX:%04X", prefix, static_cast<unsigned long>(addr),
                  static_cast<unsigned>(ntohs(static_cast<u_short>(port))));
    return std::string(out);
  };
  constexpr unsigned kEstablished = 1;
  const std::string v4 = HostFile(L"Z:\\proc\\net\\tcp");
  HostRow ours, theirs;
  if (!FindHostRow(v4, end("", ends.localAddr, ends.localPort), end("", ends.remoteAddr, ends.remotePort), ours))
    return false;
  const char* mapped = "0000000000000000FFFF0000";
  bool found = FindHostRow(v4, end("", ends.remoteAddr, ends.remotePort), end("", ends.localAddr, ends.localPort),
                           theirs) ||
               FindHostRow(HostFile(L"Z:\\proc\\net\\tcp6"), end(mapped, ends.remoteAddr, ends.remotePort),
                           end(mapped, ends.localAddr, ends.localPort), theirs);
  return found && theirs.state == kEstablished && theirs.inode != 0 && ours.uid >= 0 && ours.uid == theirs.uid;
}


// Whether the process at the other end of the connection ends runs as
// our user.
bool SameUserAtOtherEnd(const Ends& ends) {
  // Wine's table never names the owner, and builds it slowly: asked at
  // every one of a thousand connections, it would hold the server.
  if (UnderWine()) return HostTableSameUser(ends);
  DWORD pid = PeerProcess(ends);
  if (pid == 0) return false;
  std::vector<unsigned char> ours, theirs;
  if (!TokenUserOf(GetCurrentProcess(), ours)) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return false;
  bool read = TokenUserOf(process, theirs);
  CloseHandle(process);
  return read && EqualSid(ours.data(), theirs.data());
}

}  // namespace

bool PeerIsSameUser(const Socket& connection) {
  Ends ends;
  return EndsOf(static_cast<SOCKET>(connection.Fd()), ends) && SameUserAtOtherEnd(ends);
}

bool PeerIsSameUser(const Endpoint& ours, const Endpoint& theirs) {
  if (ours.port == 0 || theirs.port == 0) return false;
  Ends ends = {htonl(ours.address), htons(ours.port), htonl(theirs.address), htons(theirs.port)};
  return SameUserAtOtherEnd(ends);
}

}  // namespace platform
