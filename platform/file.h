// Files and folders: the one place that touches the file system.
//
// Paths and names are Shift-JIS in the program and UTF-8 on the disk, so
// the desktop's tools show them: every path is converted on its way in and
// every listed name on its way out. A name on disk that is no UTF-8 (or has
// no Shift-JIS form) is used as it stands, so files named before names were
// converted still list and open. File contents are never converted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What tells one file from every other on the machine, whatever name,
// letter case or link reached it: device and inode on Linux, volume serial
// number and file index on Windows.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool known = false;
  // Two unknown identities are never the same file.
  bool operator==(const FileIdentity& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// An open file descriptor, closed when the object goes away.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept
      : fd_(other.fd_),
        openSize_(other.openSize_),
        openModified_(other.openModified_),
        identity_(other.identity_),
        links_(other.links_) {
    other.fd_ = -1;
  }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  // Opens an existing regular file for reading; a folder does not open.
  static File OpenRead(const std::string& path);
  // Creates a new file for writing, readable by this user only. Fails when
  // anything stands at path already, a link above all: nothing is ever
  // written through a name that someone else may have prepared.
  static File Create(const std::string& path);
  // A new file in folder under a fresh name, for writing and reading back,
  // readable by this user only. It has no name once open on Linux and is
  // removed when closed on Windows, so nothing of it stays on the disk.
  static File CreateScratch(const std::string& folder);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The size seen when OpenRead opened the file; -1 for other files.
  int64_t OpenSize() const { return openSize_; }
  // The time of the file's last change (seconds since 1970) seen when
  // OpenRead opened it; -1 for other files.
  int64_t OpenModified() const { return openModified_; }
  // The file's identity and its count of names (hard links) seen when
  // OpenRead opened it; unknown and 0 for other files.
  const FileIdentity& Identity() const { return identity_; }
  uint32_t LinkCount() const { return links_; }
  // Reads up to size bytes; returns the count, 0 at the end, -1 on error.
  long Read(char* buffer, size_t size);
  // Reads from the current position to the end, appending to out.
  bool ReadRest(std::string& out);
  // Reads size bytes (fewer at the end of the file), appending to out.
  bool ReadExact(std::string& out, size_t size);
  // Reads a file opened by OpenRead whole from its start, appending to
  // out: one read while it is no larger than when it was opened.
  bool ReadOpened(std::string& out);
  bool Write(std::string_view data);
  bool Rewind();
  // Goes back to the start of a file written through this object and takes
  // its size as OpenSize, so it is sent like a file opened for reading.
  bool RewindToRead();
  void Close();
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  friend File OpenReadWithRealPath(const std::string& folder, const std::string& path, std::string& real);
  // A file opened for reading, once it proves a regular file; closed and
  // not open otherwise.
  static File FromReadDescriptor(int fd);

  int fd_ = -1;
  int64_t openSize_ = -1;
  int64_t openModified_ = -1;
  FileIdentity identity_;
  uint32_t links_ = 0;
};

// What tells whether a file changed since it was last looked at: which
// file stands at the name, its size, and the times (nanoseconds since 1970)
// of its last write and of its last change of any kind (a rename or a
// replacement included). File systems keep these times coarsely: a second
// write soon after the first may leave them as they were, so facts taken
// within a few seconds of a change prove nothing.
struct FileFacts {
  FileIdentity identity;
  int64_t size = -1;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  // Facts of an unknown identity are never the same.
  bool operator==(const FileFacts& other) const {
    return identity == other.identity && size == other.size && modifiedNs == other.modifiedNs &&
           changedNs == other.changedNs;
  }
  bool operator!=(const FileFacts& other) const { return !(*this == other); }
};

// Facts taken at least this long after a file's last change vouch for its
// content: time steps are coarse (two seconds on FAT, some milliseconds
// elsewhere), and a margin covers clocks and late updates. Facts taken
// sooner prove nothing, as a second change within one step can leave them
// as they were.
inline constexpr int64_t kFactsSettleNs = 3'000'000'000;

// True when facts taken at takenNs (NowNs) vouch for the file's content.
inline bool FactsSettled(const FileFacts& facts, int64_t takenNs) {
  int64_t lastChange = facts.modifiedNs > facts.changedNs ? facts.modifiedNs : facts.changedNs;
  return facts.identity.known && takenNs - lastChange >= kFactsSettleNs;
}

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  bool isHidden = false;  // a dot-file counts as hidden
  // Filled by ListDirectoryWithFacts only; links followed, as OpenRead
  // follows them.
  FileFacts facts;
  // Reached through a symbolic link (or, where the listing does not tell,
  // perhaps one); with ListDirectoryWithFacts also one of several names of
  // the file.
  bool shared = false;
};

bool Exists(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);
// The identity of what path names (a file or a folder), links followed;
// unknown when there is nothing.
FileIdentity IdentityOf(const std::string& path);
// Makes a folder that only this user may enter, or restricts an existing
// one to this user (the data folder: diaries, memos' store, passwords).
bool MakePrivateDirectory(const std::string& path);
// The full path of an open file, every link followed; empty when it
// cannot be told. Asked of the open file itself, so no rename or link
// between the open and the answer can change what it names.
std::string RealPathOf(const File& file);
// Opens the existing regular file at path, relative to the current folder,
// and gives its full path as RealPathOf tells it in real (empty when that
// cannot be told). folder is the current folder's real path ending in a
// separator. Where nothing on the way is a link, the path is known without
// asking the system for it.
File OpenReadWithRealPath(const std::string& folder, const std::string& path, std::string& real);
// True when path begins with prefix, names compared as this system's
// file system compares them: byte for byte on Linux, letters in either
// case on Windows.
bool PathStartsWith(const std::string& path, const std::string& prefix);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Reads a regular file whole; anything else (a folder, a pipe) fails at
// once.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes a temporary file beside path and renames it over path, so a
// reader sees either the old or the new content, never half of one. The
// temporary is made new under a fresh name, and the rename replaces a link
// standing at path, never the file it leads to: no save writes through a
// symbolic or hard link. Only
// this user may read or write the new file (mode 0600). The
// file is flushed before the rename and the folder after it: once this
// returns true, the new content survives a crash or a power loss.
bool WriteFileAtomic(const std::string& path, std::string_view data);
// Removes the temporaries that WriteFileAtomic left in folder when the
// program was stopped in the middle of a save; returns how many.
int RemoveAtomicTemporaries(const std::string& folder);
// path made absolute against the current folder, so it names the same
// file after a change of folder: "/..." on Linux; "C:\..." (also with "/")
// or "\\server\share\..." on Windows. The path itself when the current
// folder cannot be had.
std::string AbsolutePath(const std::string& path);
bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();
// Full path of the running executable; empty when it cannot be found.
std::string ExecutablePath();
// Entries of a folder in name order, without "." and "..".
std::vector<DirEntry> ListDirectory(const std::string& folder);
// The facts of the file at path, links followed; unknown identity when
// there is none.
FileFacts FactsOf(const std::string& path);
// The same with each file's facts, asked of the folder's entry directly:
// one call per file, the cheapest way to learn which files changed.
std::vector<DirEntry> ListDirectoryWithFacts(const std::string& folder);

}  // namespace platform
