// A fresh folder in the system's temporary folder, removed with everything
// in it at the end. Names are the program's (Shift-JIS on Windows, where
// the folder's own path is ASCII; bytes as they stand on Linux).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/time.h>
#endif

namespace qbtest {

// The file system's form of a program path. On Windows the Shift-JIS path
// as UTF-16 (support/native_path_windows.cpp: <windows.h> stays out of the
// tests, whose names its macros would change).
#ifdef _WIN32
std::filesystem::path NativePath(const std::string& path);
#else
inline std::filesystem::path NativePath(const std::string& path) { return std::filesystem::path(path); }
#endif

// Sets the time of a file's last change, in seconds since 1970.
#ifdef _WIN32
bool SetModifiedTime(const std::string& path, int64_t seconds);
#else
inline bool SetModifiedTime(const std::string& path, int64_t seconds) {
  timeval times[2] = {{seconds, 0}, {seconds, 0}};
  return ::utimes(path.c_str(), times) == 0;
}
#endif

class TempDir {
 public:
  explicit TempDir(const char* prefix = "qb") {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::filesystem::path candidate = base / (std::string(prefix) + "-" + std::to_string(seed() % 1000000000u));
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.generic_string();
    }
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(NativePath(path_), error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string In(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file, making the folders on its way.
  void Write(const std::string& name, const std::string& content) const {
    std::error_code error;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      std::filesystem::create_directory(NativePath(In(name.substr(0, slash))), error);
    std::ofstream out(NativePath(In(name)), std::ios::binary);
    out << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(NativePath(In(name)), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  bool Has(const std::string& name) const {
    std::error_code error;
    return std::filesystem::exists(NativePath(In(name)), error);
  }

 private:
  std::string path_;
};

}  // namespace qbtest
