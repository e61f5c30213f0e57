#include "platform/file.h"

#include <windows.h>
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <algorithm>
#include <vector>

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

// Seconds since 1970 of a file time (100 ns steps since 1601).
int64_t UnixSeconds(const FILETIME& time) {
  constexpr int64_t kEpochOffset = 116444736000000000LL;
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - kEpochOffset) / 10000000;
}

FileIdentity IdentityOfInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.known = true;
  return id;
}

// Nanoseconds since 1970 of a file time (100 ns steps since 1601).
int64_t UnixNanoseconds(int64_t ticks) {
  constexpr int64_t kEpochOffset = 116444736000000000LL;
  return (ticks - kEpochOffset) * 100;
}

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The facts of a file, asked of the file itself: a folder's listing may
// hold its size and times late while a writer has it open.
FileFacts FactsOfFile(const std::wstring& path) {
  FileFacts facts;
  HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandle(handle, &info) &&
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    facts.identity = IdentityOfInfo(info);
    facts.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.modifiedNs = UnixNanoseconds(Ticks(info.ftLastWriteTime));
    facts.changedNs = UnixNanoseconds(basic.ChangeTime.QuadPart);
  }
  CloseHandle(handle);
  return facts;
}

// A new file under a name nothing stands at: CREATE_NEW fails on any
// name there, and a reparse point (a link) is never followed.
HANDLE CreateNewFile(const std::wstring& path, DWORD access, DWORD flags) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
}

// The path an open handle really names, every link and short name
// resolved, in the program's form ("C:/...", "//server/share/..."); empty
// when it cannot be told.
std::string FinalPathOf(HANDLE handle) {
  std::wstring buffer(MAX_PATH * 4, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= buffer.size()) return std::string();
  buffer.resize(n);
  // The answer comes with the long-path prefix: "\\?\C:\..." or
  // "\\?\UNC\server\share\...".
  if (buffer.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    buffer = L"\\\\" + buffer.substr(8);
  else if (buffer.compare(0, 4, L"\\\\?\\") == 0)
    buffer.erase(0, 4);
  return ProgramPath(buffer);
}

// A security descriptor that lets only this process's user in, passed on
// to what is made inside; empty when the user cannot be read.
std::wstring OnlyThisUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> info(size);
  bool ok = size > 0 && GetTokenInformation(token, TokenUser, info.data(), size, &size);
  CloseHandle(token);
  wchar_t* sid = nullptr;
  if (!ok || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &sid))
    return std::wstring();
  // Protected: the rights of the folders above are not inherited.
  std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
  LocalFree(sid);
  return sddl;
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
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return File();
  }
  File file(DescriptorOf(handle, _O_RDONLY));
  if (file.IsOpen()) {
    file.openSize_ = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.openModified_ = UnixSeconds(info.ftLastWriteTime);
    file.identity_ = IdentityOfInfo(info);
    file.links_ = info.nNumberOfLinks;
  }
  return file;
}

File File::Create(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return File();
  return File(DescriptorOf(CreateNewFile(wide, GENERIC_WRITE, 0), _O_WRONLY));
}

File File::CreateScratch(const std::string& folder) {
  std::wstring wide = folder.empty() ? std::wstring(L".") : WidePath(folder);
  std::wstring name = RandomTempName();
  if (wide.empty() || name.empty()) return File();
  // Gone when its handle closes, at the latest when the process ends.
  HANDLE handle = CreateNewFile(wide + L"\\" + name, GENERIC_READ | GENERIC_WRITE,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  return File(DescriptorOf(handle, _O_RDWR));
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

bool File::RewindToRead() {
  LARGE_INTEGER size;
  FILETIME written;
  if (!Rewind() || !GetFileSizeEx(HandleOf(fd_), &size) || !GetFileTime(HandleOf(fd_), nullptr, nullptr, &written))
    return false;
  openSize_ = size.QuadPart;
  openModified_ = UnixSeconds(written);
  return true;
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

FileIdentity IdentityOf(const std::string& path) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return FileIdentity();
  // No access asked: the file's information is readable without it, and
  // a folder opens with backup semantics.
  HANDLE handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileIdentity();
  BY_HANDLE_FILE_INFORMATION info;
  FileIdentity id = GetFileInformationByHandle(handle, &info) ? IdentityOfInfo(info) : FileIdentity();
  CloseHandle(handle);
  return id;
}

bool MakeDirectory(const std::string& path) {
  std::wstring wide = WidePath(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr);
}

bool MakePrivateDirectory(const std::string& path) {
  std::wstring wide = WidePath(path);
  std::wstring sddl = OnlyThisUser();
  if (wide.empty() || sddl.empty()) return false;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  bool ok = CreateDirectoryW(wide.c_str(), &attributes) != 0;
  if (!ok && GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(path)) {
    // An existing folder is restricted, and with it what lies inside.
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ok = GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) &&
         SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               acl, nullptr) == ERROR_SUCCESS;
  }
  LocalFree(descriptor);
  return ok;
}

std::string RealPathOf(const File& file) {
  return file.IsOpen() ? FinalPathOf(HandleOf(file.Fd())) : std::string();
}

File OpenReadWithRealPath(const std::string&, const std::string& path, std::string& real) {
  File file = File::OpenRead(path);
  real = file.IsOpen() ? RealPathOf(file) : std::string();
  return file;
}

bool PathStartsWith(const std::string& path, const std::string& prefix) {
  // Compared as the file system compares names: letters in either case.
  if (prefix.empty()) return true;
  std::wstring a = WidePath(path), b = WidePath(prefix);
  if (b.empty() || a.size() < b.size()) return false;
  return CompareStringOrdinal(a.data(), static_cast<int>(b.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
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
  File file(DescriptorOf(CreateNewFile(temp, GENERIC_WRITE, 0), _O_WRONLY));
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
  // The folder's real path, so that it compares with RealPathOf's.
  HANDLE folder = CreateFileW(L".", 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    std::string real = FinalPathOf(folder);
    CloseHandle(folder);
    if (!real.empty()) return real;
  }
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

namespace {

std::vector<DirEntry> ListFolder(const std::string& folder, bool withFacts) {
  std::vector<DirEntry> entries;
  const std::wstring wideFolder = FolderForListing(folder);
  ForEachEntry(wideFolder, [&](const WIN32_FIND_DATAW& data) {
    DirEntry entry;
    entry.name = ProgramPath(data.cFileName);
    // A name that is no Unicode (a lone surrogate) could not be opened.
    if (entry.name.empty()) return;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isHidden = data.cFileName[0] == L'.' || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    if (withFacts && !entry.isDirectory) {
      entry.facts = FactsOfFile(wideFolder + L"\\" + data.cFileName);
      entry.shared = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
    entries.push_back(std::move(entry));
  });
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

FileFacts FactsOf(const std::string& path) {
  std::wstring wide = WidePath(path);
  return wide.empty() ? FileFacts() : FactsOfFile(wide);
}

std::vector<DirEntry> ListDirectory(const std::string& folder) { return ListFolder(folder, false); }

std::vector<DirEntry> ListDirectoryWithFacts(const std::string& folder) { return ListFolder(folder, true); }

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
