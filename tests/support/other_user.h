// Another account of this machine, made for a test and removed after it:
// code run as it stands for a second person using the same computer.
// Making an account and becoming it needs root; where that cannot be done
// the test is skipped and Reason() says why.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace qbtest {

class OtherUser {
 public:
  OtherUser() {
    if (::geteuid() != 0) {
      reason_ = "not run as root: cannot make another user or run as one";
      return;
    }
    if (std::system("command -v useradd >/dev/null 2>&1") != 0) {
      reason_ = "useradd is not installed";
      return;
    }
    // A name of its own per process, so that tests running side by side
    // never remove each other's user.
    name_ = "qb-peer-" + std::to_string(::getpid());
    std::string add = "useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " 2>/dev/null";
    // useradd gives up at once when another one holds the password file.
    for (int attempt = 0; attempt < 20 && !made_; ++attempt) {
      made_ = std::system(add.c_str()) == 0;
      if (!made_) ::usleep(100000);
    }
    struct passwd* entry = made_ ? ::getpwnam(name_.c_str()) : nullptr;
    if (entry == nullptr) {
      reason_ = "useradd could not make the user " + name_;
      return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
  }
  ~OtherUser() {
    if (!made_) return;
    std::string remove = "userdel " + name_ + " 2>/dev/null";
    for (int attempt = 0; attempt < 20 && std::system(remove.c_str()) != 0; ++attempt) ::usleep(100000);
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  bool Ready() const { return uid_ != 0; }
  const std::string& Reason() const { return reason_; }

  // Runs body in a child process that has become this user, and returns
  // what body returned; "<failed>" when the child could not become it.
  std::string RunAs(const std::function<std::string()>& body) const {
    int out[2];
    if (::pipe(out) != 0) return "<failed>";
    pid_t child = ::fork();
    if (child == 0) {
      ::close(out[0]);
      bool become = ::setgroups(0, nullptr) == 0 && ::setgid(gid_) == 0 && ::setuid(uid_) == 0 &&
                    ::geteuid() == uid_;
      std::string result = become ? body() : "<failed>";
      for (size_t sent = 0; sent < result.size();) {
        ssize_t n = ::write(out[1], result.data() + sent, result.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return child > 0 ? result : "<failed>";
  }

 private:
  std::string name_;
  std::string reason_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace qbtest
