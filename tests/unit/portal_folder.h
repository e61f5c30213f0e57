// A temporary portal folder made the current directory for one test, with
// the data and icon folders the server makes at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/notify.h"
#include "support/temp_dir.h"

namespace qbtest {

class PortalFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::NotifyOptions notify;
    notify.mode = platform::NotifyMode::Console;
    platform::ConfigureNotify(notify);
    previous_ = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(portal.Path()));
    platform::MakeDirectory("QuintabelleData");
    platform::MakeDirectory("QuintabelleData/Icon");
  }
  void TearDown() override { platform::ChangeDirectory(previous_); }

  TempDir portal;

 private:
  std::string previous_;
};

}  // namespace qbtest
