/*
 * Sends the head, then the body, then the open file up to fileEnd, and keeps the memory offset so
 * a later call resumes where the socket stopped.
 */
#include "server/core/outgoing.h"

Outgoing::Progress Outgoing::SendSome(platform::Socket& socket, bool& moved) {
  moved = false;
  size_t memory = head.size() + body.size();
  while (memorySent_ < memory) {
    std::string_view first, second;
    if (memorySent_ < head.size()) {
      // While head bytes remain, the body goes as the second piece of the same send.
      first = std::string_view(head).substr(memorySent_);
      second = body;
    } else {
      first = std::string_view(body).substr(memorySent_ - head.size());
    }
    long n = socket.Send(first, second, file.IsOpen() && fileEnd > 0);
    // -2 means the socket would wait.
    if (n == -2) return Progress::Waiting;
    if (n <= 0) return Progress::Failed;
    memorySent_ += static_cast<size_t>(n);
    moved = true;
  }
  while (file.IsOpen() && fileSent_ < fileEnd) {
    long n = socket.SendFile(file, fileSent_, fileEnd);
    if (n == -2) return Progress::Waiting;
    if (n < 0) return Progress::Failed;
    moved = true;
  }
  return Progress::Done;
}
