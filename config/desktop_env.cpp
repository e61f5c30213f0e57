/*
 * Linux side of the tool's desktop queries. Environment reads DISPLAY, XDG_CONFIG_HOME and HOME,
 * relative paths are resolved against the current folder, and the autostart entry is written once
 * the folders on its way are made.
 */
#include "config/desktop_env.h"

#include <cstdlib>

#include "config/autostart_entry.h"
#include "platform/charset.h"
#include "platform/file.h"

const char kServerFileName[] = "quintabelle";
const char kAutostartFileName[] = "Quintabelle.desktop";

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

bool HasDisplay() { return !Environment("DISPLAY").empty(); }

std::string AutostartFolder() {
  std::string config = Environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset, so a value like "cfg" falls back to $HOME/.config.
  if (config.empty() || config.front() != '/') {
    std::string home = Environment("HOME");
    if (home.empty()) return std::string();
    config = home + "/.config";
  }
  return platform::ProgramFormOf(config + "/autostart");
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string current = platform::CurrentDirectory();
  if (current.empty()) return path;
  // Drops the dot, so "./a" becomes current + "/a", the same as plain "a".
  if (path.rfind("./", 0) == 0) return current + path.substr(1);
  return current + "/" + path;
}

bool MakeFolders(const std::string& folder) {
  // Starts at index 1 to skip the root. For "/a/b/c" it makes "/a" and "/a/b" and ignores their
  // results; only the final IsDirectory decides.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1))
    platform::MakeDirectory(folder.substr(0, slash));
  platform::MakeDirectory(folder);
  return platform::IsDirectory(folder);
}

bool WriteAutostartEntry(const std::string& path, const std::vector<std::string>& command) {
  // The entry is a UTF-8 file, read by the desktop.
  std::string folder = path.substr(0, path.find_last_of('/'));
  return MakeFolders(folder) && platform::WriteFileAtomic(path, AutostartEntryText(command));
}
