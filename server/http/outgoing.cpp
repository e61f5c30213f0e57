#include "server/http/outgoing.h"

Outgoing::Progress Outgoing::SendSome(platform::Socket& socket, bool& moved) {
  moved = false;
  size_t memory = head.size() + body.size();
  while (memorySent_ < memory) {
    std::string_view first, second;
    if (memorySent_ < head.size()) {
      first = std::string_view(head).substr(memorySent_);
      second = body;
    } else {
      first = std::string_view(body).substr(memorySent_ - head.size());
    }
    long n = socket.Send(first, second, file.IsOpen() && fileEnd > 0);
    if (n == -2) return Progress::Waiting;
    if (n <= 0) return Progress::Failed;
    memorySent_ += static_cast<size_t>(n);
    moved = true;
    // A short send means the socket is full: asking again at once would
    // only be told so; the accept loop comes back when there is room.
    if (static_cast<size_t>(n) < first.size() + second.size()) return Progress::Waiting;
  }
  while (file.IsOpen() && fileSent_ < fileEnd) {
    int64_t wanted = fileEnd - fileSent_;
    long n = socket.SendFile(file, fileSent_, fileEnd);
    if (n == -2) return Progress::Waiting;
    if (n < 0) return Progress::Failed;
    moved = true;
    if (n < wanted) return Progress::Waiting;
  }
  return Progress::Done;
}
