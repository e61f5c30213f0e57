// Single-instance lock: held by one process at a time, per name, in the
// runtime folder named by XDG_RUNTIME_DIR.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/instance_lock.h"

namespace {

// Callback for nftw that deletes each entry it is handed; a nonzero result from remove stops the
// walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

// Points XDG_RUNTIME_DIR at a fresh folder and puts everything back afterwards.
class PlatformInstanceLock : public ::testing::Test {
 protected:
  // The old value is saved before it is overwritten so TearDown can put it back; mkdtemp rewrites
  // the XXXXXX in place, so the pattern has to be a writable array.
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) saved_ = old;
    char pattern[] = "/tmp/qb_lock_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1), 0);
  }

  void TearDown() override {
    // An empty saved_ means the variable was unset, which is not the same as set to an empty
    // string.
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    // FTW_DEPTH visits a folder's contents before the folder, so each folder is already empty when
    // it is removed; FTW_PHYS deletes links rather than following them.
    if (!dir_.empty()) ::nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // Whether a separate process can take the lock of name (it lets go when it exits).
  static bool OtherProcessAcquires(const std::string& name) {
    // Flushing before fork keeps the parent and the child from both writing out the same buffered
    // stdio output.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
      ADD_FAILURE() << "fork failed";
      return false;
    }
    // The child reports through its exit status: 0 means it took the lock. _exit skips the test
    // framework's exit handlers in the copied process.
    if (pid == 0) {
      platform::InstanceLock lock;
      ::_exit(lock.Acquire(name) ? 0 : 1);
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other error counts as a failure.
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        ADD_FAILURE() << "waitpid failed";
        return false;
      }
    }
    EXPECT_TRUE(WIFEXITED(status)) << "child did not exit normally";
    // A child that crashed or was killed counts as not having taken the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::optional<std::string> saved_;
  std::string dir_;
};

TEST_F(PlatformInstanceLock, ExcludesOtherProcessUntilReleased) {
  platform::InstanceLock lock;
  ASSERT_TRUE(lock.Acquire("x"));
  EXPECT_FALSE(OtherProcessAcquires("x"));
  // A second try shows that the other process's failed attempt left this process's hold in place.
  EXPECT_FALSE(OtherProcessAcquires("x"));  // still held after a failed try

  lock.Release();
  EXPECT_TRUE(OtherProcessAcquires("x"));

  // The lock can be taken again here once the other process has gone.
  platform::InstanceLock again;
  EXPECT_TRUE(again.Acquire("x"));
  EXPECT_FALSE(OtherProcessAcquires("x"));
}

TEST_F(PlatformInstanceLock, DroppedWhenObjectGoesAway) {
  {
    platform::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("scoped"));
    EXPECT_FALSE(OtherProcessAcquires("scoped"));
  }
  EXPECT_TRUE(OtherProcessAcquires("scoped"));
}

TEST_F(PlatformInstanceLock, DifferentNamesDoNotConflict) {
  platform::InstanceLock x, y;
  ASSERT_TRUE(x.Acquire("x"));
  EXPECT_TRUE(y.Acquire("y"));
  EXPECT_TRUE(OtherProcessAcquires("z"));
  EXPECT_FALSE(OtherProcessAcquires("y"));
}

TEST_F(PlatformInstanceLock, LockFileLivesInRuntimeFolder) {
  std::string path = platform::InstanceLock::PathFor("x");
  // rfind(prefix, 0) == 0 means the path starts with the folder; the second check rules out any
  // further '/', so the file sits directly inside the folder.
  ASSERT_EQ(path.rfind(dir_ + "/", 0), 0u) << path;
  EXPECT_EQ(path.find('/', dir_.size() + 1), std::string::npos) << path;

  platform::InstanceLock lock;
  ASSERT_TRUE(lock.Acquire("x"));
  EXPECT_TRUE(platform::IsRegularFile(path));
  std::vector<platform::DirEntry> entries = platform::ListDirectory(dir_);
  // A single entry means Acquire created only the lock file in the folder.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(dir_ + "/" + entries[0].name, path);
}

TEST_F(PlatformInstanceLock, SlashInNameStaysInsideFolder) {
  const char* names[] = {"../escape", "a/b", "/abs", "../../etc/x"};
  for (const char* name : names) {
    std::string path = platform::InstanceLock::PathFor(name);
    EXPECT_EQ(path.rfind(dir_ + "/", 0), 0u) << name << " -> " << path;
    EXPECT_EQ(path.find('/', dir_.size() + 1), std::string::npos) << name << " -> " << path;
  }

  // Taking such locks creates files in the folder and nowhere else.
  platform::InstanceLock a, b;
  ASSERT_TRUE(a.Acquire("../escape"));
  ASSERT_TRUE(b.Acquire("a/b"));
  EXPECT_EQ(platform::ListDirectory(dir_).size(), 2u);
  // A slash is not simply dropped: "a/b" and "ab" must name different lock files.
  EXPECT_NE(platform::InstanceLock::PathFor("a/b"), platform::InstanceLock::PathFor("ab"));
}

TEST_F(PlatformInstanceLock, MissingRuntimeFolderFallsBackOutsideIt) {
  std::string gone = dir_ + "/gone";
  ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", gone.c_str(), 1), 0);
  std::string path = platform::InstanceLock::PathFor("x");
  EXPECT_EQ(path.rfind(gone, 0), std::string::npos) << path;
  EXPECT_FALSE(path.empty());

  // A runtime variable that is set but empty must still give a usable path.
  ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", "", 1), 0);
  EXPECT_FALSE(platform::InstanceLock::PathFor("x").empty());
}

}  // namespace
