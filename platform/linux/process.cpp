#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/clock.h"

extern char** environ;

namespace platform {

namespace {

constexpr long kPollNs = 10 * 1000 * 1000;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor when it goes away.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Writes all of data. SIGPIPE is held back meanwhile, so a helper that
// exits without reading cannot end the server; a signal it left pending
// is taken before the mask is restored.
bool WriteAll(int fd, std::string_view data) {
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  bool ok = true;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (!ok && errno == EPIPE) {
    const timespec none{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// The exit status of pid, waiting up to timeoutMs; a helper that takes
// longer is killed, so it cannot hold the server up.
bool WaitForExit(pid_t pid, int timeoutMs) {
  long waitedNs = 0;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (waitedNs >= static_cast<long>(timeoutMs) * 1000 * 1000) break;
    timespec step{0, kPollNs};
    ::nanosleep(&step, nullptr);
    waitedNs += kPollNs;
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return false;
}

}  // namespace

bool IsProgramAvailable(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return IsExecutableFile(name);
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    if (folder.empty()) folder = ".";
    std::string candidate;
    candidate.reserve(folder.size() + 1 + name.size());
    candidate.append(folder);
    candidate.push_back('/');
    candidate.append(name);
    if (IsExecutableFile(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

namespace {

// Starts argv[0] (looked up in PATH) with input as its standard input and
// output as its standard output (/dev/null for either when -1); errors are
// discarded. 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output >= 0)
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The helper starts with default signal handling and nothing blocked,
  // whatever the server ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? pid : 0;
}

// Reads fd until its end, limit bytes or the deadline, whichever comes
// first; true when the end came.
bool ReadUntilEnd(int fd, size_t limit, int timeoutMs, std::string& output) {
  const int64_t deadlineMs = MonotonicMs() + timeoutMs;
  char buffer[4096];
  for (;;) {
    int64_t leftMs = deadlineMs - MonotonicMs();
    if (leftMs <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int n = ::poll(&ready, 1, static_cast<int>(leftMs));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (output.size() + static_cast<size_t>(got) > limit) return false;
    output.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

bool RunWithInput(const std::vector<std::string>& argv, std::string_view input, int timeoutMs) {
  if (argv.empty() || argv[0].empty()) return false;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  Fd readEnd(ends[0]);
  Fd writeEnd(ends[1]);
  pid_t pid = Spawn(argv, readEnd.get(), -1);
  if (pid == 0) return false;
  readEnd.Close();
  bool written = WriteAll(writeEnd.get(), input);
  writeEnd.Close();  // the end of the input
  bool exited = WaitForExit(pid, timeoutMs);
  return written && exited;
}

bool RunForOutput(const std::vector<std::string>& argv, size_t limit, int timeoutMs, std::string& output) {
  output.clear();
  // Room for all of it at once: the text may be a password, and a grown
  // buffer would leave copies of it behind.
  output.reserve(std::min<size_t>(limit, 64 * 1024));
  if (argv.empty() || argv[0].empty()) return false;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  Fd outRead(out[0]), outWrite(out[1]);
  pid_t pid = Spawn(argv, -1, outWrite.get());  // no input
  if (pid == 0) return false;
  outWrite.Close();
  bool whole = ReadUntilEnd(outRead.get(), limit, timeoutMs, output);
  // A helper that said too much or took too long is killed at once.
  bool exited = WaitForExit(pid, whole ? timeoutMs : 0);
  return whole && exited;
}

}  // namespace platform
