#include "platform/file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/random.h"
#include "platform/windows/wide.h"

namespace platform {

using windows::ProgramPath;
using windows::WidePath;

namespace {

// Other openers may read, write and also delete or replace the file while
// it is open, as on Linux: a save that replaces a file being sent works.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FileDispositionInfoEx (Windows 10 1607 and later), which the headers
// declare only for a later target version.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// The temporary of WriteFileAtomic: a short name that a crash may leave
// (letters of either case: those of a Linux save are removed too).
constexpr std::wstring_view kTempPrefix = L".qb-";
constexpr size_t kTempRandomLength = 6;

DWORD Attributes(const std::string& path) {
  std::wstring wide = WidePath(path);
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

// The C run-time's descriptor of a handle, so File stays one descriptor
// on both systems; the descriptor owns the handle from then on.
int DescriptorOf(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The folder part of a wide path with its "\", or "" for a bare name.
std::wstring FolderPart(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool IsAtomicTemporaryName(std::wstring_view name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength || name.substr(0, kTempPrefix.size()) != kTempPrefix)
    return false;
  for (wchar_t c : name.substr(kTempPrefix.size()))
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) return false;
  return true;
}

std::wstring RandomTempName() {
  static const wchar_t kLetters[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[kTempRandomLength];
  std::wstring name(kTempPrefix);
  if (!SecureRandomBytes(bytes, sizeof bytes)) return std::wstring();
  for (unsigned char b : bytes) name += kLetters[b % 36];
  return name;
}

// Calls visit with each entry's find data, "." and ".." left out.
template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
  std::wstring pattern = folder.empty() ? std::wstring(L".\\*") : folder + L"\\*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    visit(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

std::wstring FolderForListing(const std::string& folder) {
  std::wstring wide = folder.empty() ? std::wstring(L".") : WidePath(folder);
  while (wide.size() > 1 && wide.back() == L'\\' && wide[wide.size() - 2] != L':') wide.pop_back();
  return wide;
}

}  // namespace

File File::OpenRead(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return File();
  // A folder does not open without backup semantics; a device or pipe is
  // refused below.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return File();
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return File();
  }
  File file(DescriptorOf(handle, _O_RDONLY));
  if (file.IsOpen()) file.openSize_ = size.QuadPart;
  return file;
}

File File::Create(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return File();
  return File(DescriptorOf(CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr),
                           _O_WRONLY));
}

long File::Read(char* buffer, size_t size) {
  DWORD got = 0;
  DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(HandleOf(fd_), buffer, want, &got, nullptr)) return -1;
  return static_cast<long>(got);
}

bool File::Write(std::string_view data) {
  while (!data.empty()) {
    DWORD put = 0;
    DWORD want = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
    if (!WriteFile(HandleOf(fd_), data.data(), want, &put, nullptr) || put == 0) return false;
    data.remove_prefix(put);
  }
  return true;
}

bool File::Rewind() {
  LARGE_INTEGER zero{};
  return fd_ >= 0 && SetFilePointerEx(HandleOf(fd_), zero, nullptr, FILE_BEGIN);
}

void File::Close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsRegularFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsDirectory(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
  std::wstring wide = WidePath(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr);
}

bool RemoveFile(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  // As unlink(2): the name goes at once, even while another handle still
  // reads the file (a page being sent). A plain delete would leave the
  // name until that handle closes, and a new file of that name could not
  // be made meanwhile.
  HANDLE handle = CreateFileW(wide.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    bool removed = SetFileInformationByHandle(handle, kDispositionInfoEx, &disposition, sizeof disposition);
    CloseHandle(handle);
    if (removed) return true;
  }
  // File systems without those semantics.
  return DeleteFileW(wide.c_str());
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::wstring a = WidePath(from), b = WidePath(to);
  // Like rename(2): a file already at the target is replaced.
  return !a.empty() && !b.empty() && MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  const std::wstring target = WidePath(path);
  const std::wstring name = RandomTempName();
  if (target.empty() || name.empty()) return false;
  const std::wstring temp = FolderPart(target) + name;
  HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  File file(DescriptorOf(handle, _O_WRONLY));
  if (!file.IsOpen()) return false;
  // A folder cannot be flushed here: the content is on the disk before the
  // name points at it, and the move itself is written through.
  bool ok = file.Write(data) && FlushFileBuffers(HandleOf(file.Fd()));
  file.Close();
  if (!ok || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

int RemoveAtomicTemporaries(const std::string& folder) {
  int removed = 0;
  const std::wstring wide = FolderForListing(folder);
  ForEachEntry(wide, [&](const WIN32_FIND_DATAW& data) {
    // Only files: a folder of that name is none of ours.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsAtomicTemporaryName(data.cFileName)) return;
    if (DeleteFileW((wide + L"\\" + data.cFileName).c_str())) ++removed;
  });
  return removed;
}

bool ChangeDirectory(const std::string& path) {
  std::wstring wide = WidePath(path);
  return !wide.empty() && SetCurrentDirectoryW(wide.c_str());
}

std::string CurrentDirectory() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  if (n == 0 || n >= MAX_PATH * 4) return std::string();
  return ProgramPath(std::wstring_view(buffer, n));
}

std::string ExecutablePath() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return std::string();
  return ProgramPath(std::wstring_view(buffer, n));
}

std::vector<DirEntry> ListDirectory(const std::string& folder) {
  std::vector<DirEntry> entries;
  ForEachEntry(FolderForListing(folder), [&](const WIN32_FIND_DATAW& data) {
    DirEntry entry;
    entry.name = ProgramPath(data.cFileName);
    // A name with no Shift-JIS form could not be opened by the program.
    if (entry.name.empty()) return;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isHidden = data.cFileName[0] == L'.' || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    entries.push_back(std::move(entry));
  });
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

std::string AbsolutePath(const std::string& path) {
  // The system's own rules: a drive, a share, a rooted or a relative path.
  std::wstring wide = WidePath(path);
  if (wide.empty()) return path;
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return path;
  std::string full = ProgramPath(std::wstring_view(buffer, n));
  return full.empty() ? path : full;
}

}  // namespace platform
