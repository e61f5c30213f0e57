// An answer on its way out: bytes in memory (the headers, perhaps a page)
// and perhaps an open file after them. The accept loop writes what the
// socket takes and comes back when it takes more, so that a client that
// reads slowly holds nobody else.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/socket.h"

struct Outgoing {
  std::string head;      // status line and headers, or a whole short answer
  std::string body;      // a page held in memory
  bool wipeBody = false; // body may hold secrets: cleared, not kept for reuse
  platform::File file;   // a file sent after head and body
  int64_t fileEnd = 0;   // bytes of file to send

  enum class Progress { Done, Waiting, Failed };
  // Sends what the socket takes now; moved tells whether any byte went.
  Progress SendSome(platform::Socket& socket, bool& moved);

 private:
  size_t memorySent_ = 0;  // of head and body together
  int64_t fileSent_ = 0;
};
