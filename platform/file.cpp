/*
 * The POSIX side of the file layer. A File wraps a descriptor, and OpenRead records the size it
 * saw when opening. The free functions answer stat questions, make folders and list them. Saves go
 * through a temporary file and a rename. ReadWholeFile goes through OpenRead, so a pipe or a
 * folder fails before any read.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

// Release takes the descriptor, so other no longer closes it; Close first frees the descriptor
// this object held.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    openSize_ = other.openSize_;
    fd_ = other.Release();
  }
  return *this;
}

File File::OpenRead(const std::string& path) {
  // Non-blocking, so a named pipe with no writer is refused below instead
  // of holding the caller; regular files ignore the flag.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return File();
  // fstat asks the open descriptor, so it checks the very file that was opened; anything but a
  // regular file is closed and an empty File is returned.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return File();
  }
  File file(fd);
  // Kept so that ReadWholeFile can reserve the whole size ahead of reading.
  file.openSize_ = st.st_size;
  return file;
}

File File::Create(const std::string& path) {
  return File(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

long File::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    // A read cut short by a signal is retried; other errors and the end of the file return at
    // once.
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool File::ReadRest(std::string& out) {
  char buffer[65536];
  for (;;) {
    long n = Read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool File::ReadExact(std::string& out, size_t size) {
  size_t start = out.size();
  // Grows out first and reads into it in place, then trims it to what arrived; a file shorter than
  // size still succeeds.
  out.resize(start + size);
  size_t got = 0;
  while (got < size) {
    long n = Read(out.data() + start + got, size - got);
    if (n < 0) {
      out.resize(start + got);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(start + got);
  return true;
}

bool File::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so a descriptor that accepts nothing cannot loop
    // forever.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool File::Rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  File file = File::OpenRead(path);
  if (!file.IsOpen()) return false;
  out.clear();
  int64_t size = file.OpenSize();
  if (size > 0) out.reserve(static_cast<size_t>(size));
  return file.ReadRest(out);
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  // A short hidden name in the target's folder: a name at the file system's
  // length limit still gets its temporary, and one left behind by a crash
  // never shows up in a folder listing.
  size_t slash = path.find_last_of('/');
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qb-XXXXXX";
  // mkstemp puts a name of its own in place of the XXXXXX and creates the file exclusively.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  File file(fd);
  // fsync runs before the rename, so the content is on disk before the name leads to it.
  bool ok = file.Write(data) && ::fsync(file.Fd()) == 0;
  file.Close();
  if (ok && RenameFile(temp, path)) return true;
  // Any failure (write, sync or rename) removes the temporary.
  RemoveFile(temp);
  return false;
}

bool ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return buffer;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the length it returns.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::vector<DirEntry> ListDirectory(const std::string& folder) {
  std::vector<DirEntry> entries;
  // An empty folder stands for the current one, here and in the paths built for the IsDirectory
  // fallback.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return entries;
  while (struct dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = name;
    entry.isHidden = name[0] == '.';
    // The entry's type comes with the listing; only links and file systems
    // that leave it out need a look at the entry itself.
    if (d->d_type == DT_DIR || d->d_type == DT_REG)
      entry.isDirectory = d->d_type == DT_DIR;
    else
      entry.isDirectory = IsDirectory(folder.empty() ? name : folder + "/" + name);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  // Sorted by the byte values of the names, as readdir gives no order.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace platform
