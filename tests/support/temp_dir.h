// A fresh folder under /tmp, removed with everything in it at the end.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace qbtest {

class TempDir {
 public:
  explicit TempDir(const char* prefix = "qb") {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string In(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file, making the folders on its way.
  void Write(const std::string& name, const std::string& content) const {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      ::mkdir(In(name.substr(0, slash)).c_str(), 0755);
    std::ofstream out(In(name), std::ios::binary);
    out << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(In(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  bool Has(const std::string& name) const {
    struct stat st;
    return ::stat(In(name).c_str(), &st) == 0;
  }

 private:
  static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
  }

  std::string path_;
};

}  // namespace qbtest
