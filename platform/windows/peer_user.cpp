#include "platform/peer_user.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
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

// The process that owns the other end: the table's row whose local end is
// our remote one and whose remote end is our local one. 0 when none.
DWORD PeerProcess(const Ends& ends) {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size);
    status = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET,
                                 TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  if (status != NO_ERROR) return 0;
  const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW_OWNER_PID& row = table->table[i];
    if (row.dwLocalAddr == ends.remoteAddr && (row.dwLocalPort & 0xFFFF) == ends.remotePort &&
        row.dwRemoteAddr == ends.localAddr && (row.dwRemotePort & 0xFFFF) == ends.localPort)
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

// Under Wine the TCP table names no owning process (its owner is always
// 0), but the host's own table is readable as a file: there both ends of
// a loopback connection appear with the Unix user of their socket. False
// when not under Wine, or the file or either row is missing.
bool HostTableSameUser(const Ends& ends) {
  if (!UnderWine()) return false;
  HANDLE file = CreateFileW(L"Z:\\proc\\net\\tcp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string text;
  char buffer[16384];
  DWORD got = 0;
  while (text.size() < (16u << 20) && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  // "sl local rem st tx:rx tr:when retrnsmt uid ...", addresses as
  // "0100007F:1F90": the address's bytes read as a little-endian number,
  // the port in host order.
  auto end = [](DWORD addr, DWORD port) {
    char out[16];
    std::snprintf(out, sizeof out, "%08lX:%04X", static_cast<unsigned long>(addr),
                  static_cast<unsigned>(ntohs(static_cast<u_short>(port))));
    return std::string(out);
  };
  const std::string ours = end(ends.localAddr, ends.localPort);
  const std::string theirs = end(ends.remoteAddr, ends.remotePort);
  long ourUid = -1, theirUid = -2;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    char local[64], remote[64];
    long uid = -1;
    if (std::sscanf(text.c_str() + pos, " %*s %63s %63s %*s %*s %*s %*s %ld", local, remote, &uid) == 3) {
      if (ours == local && theirs == remote) ourUid = uid;
      if (theirs == local && ours == remote) theirUid = uid;
    }
    pos = eol + 1;
  }
  return ourUid >= 0 && ourUid == theirUid;
}

}  // namespace

bool PeerIsSameUser(const Socket& connection) {
  Ends ends;
  if (!EndsOf(static_cast<SOCKET>(connection.Fd()), ends)) return false;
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

}  // namespace platform
