// A temporary portal folder made the current directory while it lives,
// with the data and icon folders the server makes at start-up. Message
// boxes go to standard error, so a test never waits for a click.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/notify.h"
#include "support/temp_dir.h"

namespace qbtest {

class PortalFolder {
 public:
  PortalFolder() {
    platform::NotifyOptions notify;
    notify.mode = platform::NotifyMode::Console;
    platform::ConfigureNotify(notify);
    previous_ = platform::CurrentDirectory();
    if (!platform::ChangeDirectory(dir_.Path())) ADD_FAILURE() << "cannot enter " << dir_.Path();
    platform::MakeDirectory("QuintabelleData");
    platform::MakeDirectory("QuintabelleData/Icon");
  }
  ~PortalFolder() { platform::ChangeDirectory(previous_); }
  PortalFolder(const PortalFolder&) = delete;
  PortalFolder& operator=(const PortalFolder&) = delete;

  const std::string& Path() const { return dir_.Path(); }
  void Write(const std::string& name, const std::string& content) const { dir_.Write(name, content); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  bool Has(const std::string& name) const { return dir_.Has(name); }

 private:
  TempDir dir_{"qb-portal"};
  std::string previous_;
};

// The same as a fixture, for test groups whose every case needs one.
class PortalFolderTest : public ::testing::Test {
 protected:
  PortalFolder portal;
};

}  // namespace qbtest
