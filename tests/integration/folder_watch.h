// Records every name created, moved in or written in one folder while it
// lives, so a test sees even a file that came and went within a request.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qbtest {

class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Watching() const { return fd_ >= 0; }

  // The names touched since the last call (the events are queued as the
  // server makes them, so an answer that has arrived has all of its own).
  std::vector<std::string> Touched() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return names;
      for (size_t at = 0; at < static_cast<size_t>(n);) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

 private:
  int fd_;
};

}  // namespace qbtest
