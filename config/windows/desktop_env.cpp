#include "config/desktop_env.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "config/windows/text.h"
#include "platform/file.h"

namespace {

// Lines on standard output and error end in "\n" as on Linux, not "\r\n".
const bool kBinaryOutput = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace

const char kServerFileName[] = "quintabelle.exe";
const char kAutostartFileName[] = "Quintabelle.lnk";

// Windows always has its desktop.
bool HasDisplay() { return true; }

std::string AutostartFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, 0, nullptr, &path))) {
    std::wstring wide(path);
    for (wchar_t& c : wide)
      if (c == L'\\') c = L'/';
    folder = ProgramFromWide(wide);
  }
  CoTaskMemFree(path);
  return folder;
}

std::string AbsolutePath(const std::string& path) { return platform::AbsolutePath(path); }

bool MakeFolders(const std::string& folder) {
  // After the drive ("C:/") or the share ("//server/share/").
  size_t start = folder.rfind("//", 0) == 0 ? folder.find('/', folder.find('/', 2) + 1) : folder.find('/');
  for (size_t slash = start == std::string::npos ? start : folder.find('/', start + 1);
       slash != std::string::npos; slash = folder.find('/', slash + 1))
    platform::MakeDirectory(folder.substr(0, slash));
  platform::MakeDirectory(folder);
  return platform::IsDirectory(folder);
}

namespace {

// One argument of a Windows command line, quoted as the C run-time reads
// it back: backslashes before a quote are doubled.
std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring NativeWide(const std::string& utf8) {
  std::wstring wide = WideFromUtf8(utf8);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

}  // namespace

// A shell link whose target is the server, saved over whatever is there.
bool WriteAutostartEntry(const std::string& path, const std::vector<std::string>& command) {
  if (command.empty() || !MakeFolders(path.substr(0, path.find_last_of('/')))) return false;
  bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool saved = false;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) {
    std::wstring arguments;
    for (size_t i = 1; i < command.size(); ++i) {
      if (!arguments.empty()) arguments += L' ';
      // A path argument is a path of this system.
      arguments += QuotedArgument(i > 1 && command[i - 1] == "--settings" ? NativeWide(command[i])
                                                                         : WideFromUtf8(command[i]));
    }
    // Started in the server's folder, so a relative portal folder in the
    // settings counts from there, as when the server is double-clicked.
    std::wstring server = NativeWide(command[0]);
    std::wstring folder = server.substr(0, server.find_last_of(L'\\'));
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->SetPath(server.c_str())) && SUCCEEDED(link->SetWorkingDirectory(folder.c_str())) &&
        SUCCEEDED(link->SetArguments(arguments.c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file)))) {
      std::wstring target = WideFromProgram(path);
      for (wchar_t& c : target)
        if (c == L'/') c = L'\\';
      saved = SUCCEEDED(file->Save(target.c_str(), TRUE));
      file->Release();
    }
    link->Release();
  }
  if (com) CoUninitialize();
  return saved;
}
