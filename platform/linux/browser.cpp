#include "platform/browser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

namespace platform {

bool OpenInBrowser(const std::string& url) {
  if (!IsProgramAvailable("xdg-open")) return false;
  // Prepared before the fork: the child only calls what is safe there.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The grandchild is the opener: its parent ends at once, so the system
    // reaps it and the server never waits for the browser.
    if (::fork() == 0) {
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
      }
      ::setsid();
      ::execvp(argv[0], const_cast<char* const*>(argv));
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return true;
}

}  // namespace platform
