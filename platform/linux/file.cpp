#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/charset.h"

namespace platform {

namespace {

bool IsPresent(const std::string& diskPath) {
  struct stat st;
  return ::lstat(diskPath.c_str(), &st) == 0;
}

// The folder part of a path with its "/", or "" for a bare name.
std::string FolderPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writing creates names, so "." stands for the current folder.
std::string FolderToOpen(const std::string& path) {
  std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder;
}

// mkstemp's pattern for the temporary file of WriteFileAtomic: a short
// hidden name that a crash may leave behind.
constexpr std::string_view kTempPrefix = ".qb-";
constexpr size_t kTempRandomLength = 6;

FileIdentity IdentityOfStat(const struct stat& st) {
  FileIdentity id;
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.index = static_cast<uint64_t>(st.st_ino);
  id.known = true;
  return id;
}

int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileFacts FactsOfStat(const struct stat& st) {
  FileFacts facts;
  facts.identity = IdentityOfStat(st);
  facts.size = st.st_size;
  facts.modifiedNs = Nanoseconds(st.st_mtim);
  facts.changedNs = Nanoseconds(st.st_ctim);
  return facts;
}

bool IsAtomicTemporaryName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength || name.substr(0, kTempPrefix.size()) != kTempPrefix)
    return false;
  for (char c : name.substr(kTempPrefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// The name on disk of a program path: its UTF-8 form, or the path itself
// when it is ASCII, has no UTF-8 form, or only stands on disk as it is.
std::string DiskPath(const std::string& path) {
  std::string utf8 = Utf8FormOf(path);
  if (utf8 == path) return utf8;
  // A name written before names were converted stands on disk as it is.
  if (!IsPresent(utf8) && IsPresent(path)) return path;
  return utf8;
}

}  // namespace

File File::OpenRead(const std::string& path) {
  // Non-blocking, so a named pipe with no writer is refused below instead
  // of holding the caller; regular files ignore the flag.
  // Opened by the name's UTF-8 form first: a name written before names
  // were converted stands on disk as it is (DiskPath, without its look).
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  std::string utf8 = Utf8FormOf(path);
  int fd = ::open(utf8.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && utf8 != path) fd = ::open(path.c_str(), kFlags);
  return FromReadDescriptor(fd);
}

File File::FromReadDescriptor(int fd) {
  if (fd < 0) return File();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return File();
  }
  File file(fd);
  file.openSize_ = st.st_size;
  file.openModified_ = st.st_mtime;
  file.identity_ = IdentityOfStat(st);
  file.links_ = static_cast<uint32_t>(st.st_nlink);
  return file;
}

File File::Create(const std::string& path) {
  // O_EXCL fails on any name already there, a dangling link included;
  // O_NOFOLLOW says so once more.
  return File(::open(DiskPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

File File::CreateScratch(const std::string& folder) {
  std::string temp = DiskPath(folder.empty() ? std::string(".") : folder) + "/" + std::string(kTempPrefix) +
                     std::string(kTempRandomLength, 'X');
  // mkostemp creates with O_CREAT|O_EXCL under a fresh name, mode 0600.
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return File();
  // Nameless from here on: nothing can open it, and a crash leaves nothing.
  ::unlink(temp.c_str());
  return File(fd);
}

long File::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool File::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool File::Rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

bool File::RewindToRead() {
  struct stat st;
  if (!Rewind() || ::fstat(fd_, &st) != 0) return false;
  openSize_ = st.st_size;
  openModified_ = st.st_mtime;
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(DiskPath(path).c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(DiskPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(DiskPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(DiskPath(path).c_str(), &st) != 0) return FileIdentity();
  return IdentityOfStat(st);
}

bool MakeDirectory(const std::string& path) { return ::mkdir(DiskPath(path).c_str(), 0755) == 0; }

bool MakePrivateDirectory(const std::string& path) {
  const std::string disk = DiskPath(path);
  if (::mkdir(disk.c_str(), 0700) == 0) return true;
  // One made by an older build, or by hand: tightened, when it is a folder.
  struct stat st;
  return errno == EEXIST && ::lstat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::chmod(disk.c_str(), 0700) == 0;
}

namespace {

// A relative path of names only: no empty, "." or ".." part, so that the
// current folder and it joined make the full path as it is.
bool IsPlainRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    size_t length = (slash == std::string::npos ? path.size() : slash) - start;
    if (length == 0 || (length == 1 && path[start] == '.') ||
        (length == 2 && path[start] == '.' && path[start + 1] == '.'))
      return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Opens path for reading only when every part of it lies beneath the
// current folder and none is a link; -1 otherwise, or where the system
// cannot tell.
int OpenWithoutLinks(const std::string& diskPath) {
  open_how how = {};
  how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, AT_FDCWD, diskPath.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  return static_cast<int>(fd);
}

}  // namespace

File OpenReadWithRealPath(const std::string& folder, const std::string& path, std::string& real) {
  // Asking for the path costs a look-up of the open file: the common page,
  // with no link on its way, is told it from the names alone.
  if (!folder.empty() && folder.back() == '/' && IsPlainRelativePath(path)) {
    File file = File::FromReadDescriptor(OpenWithoutLinks(DiskPath(path)));
    if (file.IsOpen()) {
      real = folder + path;
      return file;
    }
  }
  File file = File::OpenRead(path);
  real = file.IsOpen() ? RealPathOf(file) : std::string();
  return file;
}

std::string RealPathOf(const File& file) {
  char buffer[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(file.Fd());
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0 || buffer[0] != '/') return std::string();
  return ProgramFormOf(std::string(buffer, static_cast<size_t>(n)));
}

bool PathStartsWith(const std::string& path, const std::string& prefix) {
  return path.compare(0, prefix.size(), prefix) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(DiskPath(path).c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(DiskPath(from).c_str(), DiskPath(to).c_str()) == 0;
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  // A short hidden name in the target's folder: a name at the file system's
  // length limit still gets its temporary, and one left behind by a crash
  // never shows up in a folder listing; start-up removes it.
  const std::string target = DiskPath(path);
  std::string temp = FolderPart(target) + std::string(kTempPrefix) + std::string(kTempRandomLength, 'X');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp makes it 0600 already; said here because the modes are the point.
  ::fchmod(fd, 0600);
  File file(fd);
  // The content is on the disk before the name points at it, and the
  // folder's new entry is on the disk before the save counts as done.
  bool ok = file.Write(data) && ::fsync(file.Fd()) == 0;
  file.Close();
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  File folder(::open(FolderToOpen(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.IsOpen() && ::fsync(folder.Fd()) == 0;
}

int RemoveAtomicTemporaries(const std::string& folder) {
  int removed = 0;
  const std::string diskFolder = DiskPath(folder.empty() ? std::string(".") : folder);
  DIR* dir = ::opendir(diskFolder.c_str());
  if (dir == nullptr) return 0;
  while (struct dirent* d = ::readdir(dir)) {
    if (!IsAtomicTemporaryName(d->d_name)) continue;
    std::string path = diskFolder + "/" + d->d_name;
    struct stat st;
    // Only files: a folder of that name is none of ours.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string current = CurrentDirectory();
  return current.empty() ? path : current + "/" + path;
}

bool ChangeDirectory(const std::string& path) { return ::chdir(DiskPath(path).c_str()) == 0; }

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return ProgramFormOf(buffer);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return ProgramFormOf(std::string(buffer, static_cast<size_t>(n)));
}

std::vector<DirEntry> ListDirectory(const std::string& folder) {
  std::vector<DirEntry> entries;
  const std::string diskFolder = folder.empty() ? std::string(".") : DiskPath(folder);
  // The listing is read straight from the descriptor: the C library's
  // directory stream would look at the folder once more to size a buffer.
  int fd = ::open(diskFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  alignas(8) char buffer[32768];
  for (;;) {
    ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      std::string diskName = d->d_name;
      if (diskName == "." || diskName == "..") continue;
      DirEntry entry;
      entry.name = ProgramFormOf(diskName);
      entry.isHidden = diskName[0] == '.';
      if (d->d_type == DT_DIR || d->d_type == DT_REG) {
        // The entry's type comes with the listing; only links and file
        // systems that leave it out need a look at the entry itself.
        entry.isDirectory = d->d_type == DT_DIR;
      } else {
        struct stat st;
        std::string path = diskFolder + "/" + diskName;
        entry.isDirectory = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entry.shared = true;
      }
      entries.push_back(std::move(entry));
    }
  }
  ::close(fd);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

FileFacts FactsOf(const std::string& path) {
  struct stat st;
  if (::stat(DiskPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileFacts();
  return FactsOfStat(st);
}

std::vector<DirEntry> ListDirectoryWithFacts(const std::string& folder) {
  std::vector<DirEntry> entries;
  const std::string diskFolder = folder.empty() ? std::string(".") : DiskPath(folder);
  DIR* dir = ::opendir(diskFolder.c_str());
  if (dir == nullptr) return entries;
  while (struct dirent* d = ::readdir(dir)) {
    std::string diskName = d->d_name;
    if (diskName == "." || diskName == "..") continue;
    DirEntry entry;
    entry.name = ProgramFormOf(diskName);
    entry.isHidden = diskName[0] == '.';
    // Asked by the name in the open folder: no path is looked up again.
    struct stat st;
    if (::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      if (S_ISREG(st.st_mode)) entry.facts = FactsOfStat(st);
      entry.shared = d->d_type == DT_LNK || d->d_type == DT_UNKNOWN || st.st_nlink > 1;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace platform
