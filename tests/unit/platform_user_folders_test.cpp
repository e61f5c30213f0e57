// The user's folders from the environment, and whether the program's
// folder is the user's to write in (Linux).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace {

// Sets or unsets a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // Copies the old value into a string before changing anything, since setenv may reuse the memory
  // getenv pointed to. A null value unsets the variable.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr)
      ::unsetenv(name);
    else
      ::setenv(name, value, 1);
  }
  // Puts back the old value, or unsets the variable if it had none before.
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Kept as a pointer, not copied. The name must outlive the object, which holds for the string
  // literals used here.
  const char* name_;
  std::optional<std::string> old_;
};

// A trailing slash is dropped. An unset, empty or relative XDG_CONFIG_HOME falls back to HOME plus
// '/.config'. An unset or relative HOME leaves both results empty, even with no XDG value.
TEST(UserFolders, ConfigFolderFollowsXdgConfigHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* config;
    const char* homeFolder;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg", "/home/u"},
      {"/cfg/", "/home/u/", "/cfg", "/home/u"},
      {nullptr, "/home/u", "/home/u/.config", "/home/u"},
      {"", "/home/u", "/home/u/.config", "/home/u"},
      {"relative/cfg", "/home/u", "/home/u/.config", "/home/u"},
      {nullptr, nullptr, "", ""},
      {nullptr, "relative", "", ""},
  };
  for (const Case& c : cases) {
    // Both objects are destroyed at the end of each pass, so every case starts from the
    // environment the test began with.
    ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    std::string label = std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)");
    EXPECT_EQ(platform::UserConfigFolder(), c.config) << label;
    EXPECT_EQ(platform::HomeFolder(), c.homeFolder) << label;
  }
}

// A writable folder is not shared, while a missing one is. After chmod 0555 the same folder counts
// as shared. Root skips that step, and the mode is set back to 0755 so the temporary folder can be
// removed.
TEST(UserFolders, AFolderTheUserCannotWriteIsShared) {
  qbtest::TempDir folder;
  EXPECT_FALSE(platform::ProgramFolderIsShared(folder.Path() + "/"));
  EXPECT_TRUE(platform::ProgramFolderIsShared(folder.Path() + "/missing/"));
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  EXPECT_TRUE(platform::ProgramFolderIsShared(folder.Path() + "/"));
  ::chmod(folder.Path().c_str(), 0755);
}

}  // namespace
