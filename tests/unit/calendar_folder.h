// A temporary portal folder made the current directory for one test, with
// its data folder, as the server runs in it.
#pragma once

#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace qbtest {

class PortalFolder {
 public:
  PortalFolder() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    dir_.Write("QuintabelleData/.keep", "");
    if (::chdir(dir_.Path().c_str()) != 0) previous_.clear();
  }
  ~PortalFolder() {
    // Nothing to do if the way back is gone; the result is looked at only
    // to satisfy the compiler.
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) return;
  }
  PortalFolder(const PortalFolder&) = delete;
  PortalFolder& operator=(const PortalFolder&) = delete;

  const TempDir& Dir() const { return dir_; }
  void Write(const std::string& name, const std::string& content) const { dir_.Write(name, content); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  bool Has(const std::string& name) const { return dir_.Has(name); }

 private:
  TempDir dir_{"qb-cal"};
  std::string previous_;
};

}  // namespace qbtest
