#include "platform/folder_listing.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/charset.h"

namespace platform {

namespace {

// File systems whose watch hears every change: local ones, where all
// writes pass through this kernel. Network and user space file systems
// may change behind its back.
constexpr long kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
};

bool IsLocalFileSystem(const std::string& diskFolder) {
  struct statfs fs;
  if (::statfs(diskFolder.c_str(), &fs) != 0) return false;
  for (long type : kLocalFileSystems)
    if (static_cast<long>(fs.f_type) == type) return true;
  return false;
}

// Everything that changes a file in the folder, its entries, or the
// folder itself.
constexpr uint32_t kWatched = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A watch on folder, or -1.
int StartWatch(const std::string& folder) {
  std::string disk = folder.empty() ? std::string(".") : Utf8FormOf(folder);
  if (!IsDirectory(folder) || !IsLocalFileSystem(disk)) return -1;
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  if (::inotify_add_watch(fd, disk.c_str(), kWatched) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads every event the watch holds: false when there was none and the
// watch still stands, true when anything happened (or the queue ran over,
// or the watch failed).
bool TakeEvents(int fd) {
  alignas(struct inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any || n == 0 || errno != EAGAIN;
  }
}

}  // namespace

FolderListing::~FolderListing() {
  if (watch_ >= 0) ::close(watch_);
}

const std::vector<DirEntry>& FolderListing::Current() {
  bool changed = !listed_ || watch_ < 0;
  if (!changed && TakeEvents(watch_)) {
    // The folder itself may have gone or been replaced: watched anew.
    ::close(watch_);
    watch_ = -1;
    changed = true;
  }
  if (watch_ < 0) watch_ = StartWatch(folder_);
  // Listed after the watch starts, so a change during the listing is
  // heard by the next call.
  if (changed || watch_ < 0) {
    entries_ = List();
    listed_ = true;
    return entries_;
  }
  std::string prefix = folder_.empty() ? std::string() : folder_ + "/";
  for (DirEntry& entry : entries_) {
    if (!entry.shared) continue;
    // What a link leads to may change elsewhere: looked at anew.
    if (detail_ == Detail::kNames)
      entry.isDirectory = IsDirectory(prefix + entry.name);
    else if (!entry.isDirectory)
      entry.facts = FactsOf(prefix + entry.name);
  }
  return entries_;
}

}  // namespace platform
