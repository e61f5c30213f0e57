#include "platform/user_folders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/charset.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A variable's path, only when absolute: a relative one would move with
// the folder the program starts in.
std::string AbsoluteVariable(const char* name) {
  std::string value = Environment(name);
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return !value.empty() && value.front() == '/' ? ProgramFormOf(value) : std::string();
}

}  // namespace

bool ProgramFolderIsShared(const std::string& folder) {
  // Creating a file needs both: writing the folder and entering it.
  return ::access(Utf8FormOf(folder).c_str(), W_OK | X_OK) != 0;
}

std::string UserConfigFolder() {
  std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

std::string HomeFolder() { return AbsoluteVariable("HOME"); }

}  // namespace platform
