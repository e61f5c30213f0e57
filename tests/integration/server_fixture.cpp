/*
 * Runs the server binary as a child process and talks to it over loopback TCP. Start builds the
 * arguments and an environment in which XDG_RUNTIME_DIR names the portal folder and the caller's
 * entries override inherited ones, sends stderr to a file under /tmp, then retries Connect until
 * the port accepts or the child dies. Running reaps the child without blocking and keeps its
 * status, and WaitExit, Stop and the destructor build on it. Exchange, Get and ReadAll send raw
 * requests and collect the reply, which Split cuts into status, headers and body.
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace qbtest {

void SleepMs(int ms) {
  // Splits ms into seconds and nanoseconds: 1500 gives {1, 500000000}.
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

namespace {

// The pid and a random_device value keep stderr files and instance names apart across parallel
// test processes and repeated calls in one process.
std::string UniqueName() {
  std::random_device random;
  return "qbtest-" + std::to_string(getpid()) + "-" + std::to_string(random());
}

// Only a name longer than four characters that ends in lowercase ".exe" counts: "a.exe" does,
// ".exe" alone and "a.EXE" do not.
bool IsWindowsProgram(const std::string& binary) {
  return binary.size() > 4 && binary.compare(binary.size() - 4, 4, ".exe") == 0;
}

// An unset variable and an empty one both give the fallback.
std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::string ServerBinary() { return FromEnvironment("QUINTABELLE_BIN", QB_SERVER_BINARY); }

std::string ConfigBinary() { return FromEnvironment("QUINTABELLE_CONFIG_BIN", QB_CONFIG_BINARY); }

bool ServerUnderWine() { return IsWindowsProgram(ServerBinary()); }

std::vector<std::string> CommandOf(const std::string& binary) {
  if (IsWindowsProgram(binary)) return {"wine", binary};
  return {binary};
}

// Binding to port 0 lets the kernel choose a loopback port, which getsockname reads back. The
// socket is closed before returning, so the port is not held.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Each tag is its key in small letters, so MEMO_SEARCH gets memo_search and matches the
// <memo_search> that the tests write into pages.
std::string SettingsText(const std::string& portal, int port) {
  std::string text = "[SYSTEM]\r\nMY_PORTAL_DIR=" + portal + "\r\nHTTP_PORT=" +
                     std::to_string(port) + "\r\n[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n";
  for (const char* key : {"TODO_SHOW1", "TODO_SHOW2", "TODO_WRITE1", "TODO_WRITE2", "PASS_SHOW",
                          "PASS_ROOT", "MEMO_SHOW", "MEMO_WRITE", "MEMO_SEARCH", "LINK_SHOW",
                          "ENDSYSTEM", "WEEK_SHOW1", "MONTH_SHOW1", "MONTH_SHOW2"}) {
    std::string tag = key;
    for (char& c : tag) c = static_cast<char>(std::tolower(c));
    text += std::string(key) + "=" + tag + "\r\n";
  }
  return text;
}

ServerProcess::~ServerProcess() {
  // Running is checked first, so a child that has already exited is not signalled again.
  if (pid_ > 0 && Running()) Stop();
  if (!stderrPath_.empty()) unlink(stderrPath_.c_str());
}

bool ServerProcess::Start(const std::string& portal, int port, const ServerOptions& options) {
  port_ = port;
  stderrPath_ = "/tmp/" + UniqueName() + ".stderr";
  std::string settings = options.settingsPath.empty() ? portal + "/Quintabelle.ini" : options.settingsPath;
  std::string instance = options.instance.empty() ? UniqueName() : options.instance;
  std::vector<std::string> args = CommandOf(ServerBinary());
  for (const std::string& arg : {std::string("--settings"), settings, std::string("--instance"), instance,
                                 std::string("--notify"), std::string("console"), std::string("--answer"),
                                 options.answer})
    args.push_back(arg);
  if (!options.clipboardCommand.empty()) {
    args.push_back("--clipboard-command");
    args.push_back(options.clipboardCommand);
  }
  std::vector<char*> argv;
  // The argv pointers point into the strings in args, which must stay alive until posix_spawnp
  // returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string cwd = options.workingFolder.empty() ? portal : options.workingFolder;
  // The child starts in the portal folder unless workingFolder is given.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // Lock files go to the portal, and are removed with it.
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + portal};
  for (const std::string& e : options.environment)
    if (e.back() != '=') env.push_back(e);
  // Matches an inherited entry against each option's text up to and including '=': "PATH=" matches
  // "PATH=/usr/bin" but not "PATHX=1".
  auto replaced = [&](const char* entry) {
    if (std::strncmp(entry, "XDG_RUNTIME_DIR=", 16) == 0) return true;
    for (const std::string& e : options.environment)
      if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(*e)) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // posix_spawnp searches PATH for argv[0], which is "wine" for a Windows binary.
  int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  if (!options.waitForPort) return true;
  // A program under Wine takes longer to start.
  int tries = ServerUnderWine() ? 3000 : 500;
  for (int i = 0; i < tries; ++i) {
    int fd = Connect(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    // If the child has exited, the wait stops at once instead of using up the remaining tries.
    if (!Running()) return false;
    SleepMs(10);
  }
  return false;
}

bool ServerProcess::Running() {
  // status_ stays -1 until the child is reaped. After that, waitpid is never called again for a
  // pid that is already gone.
  if (pid_ <= 0 || status_ >= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // A death by signal becomes 128 plus the signal number, so SIGKILL gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int ServerProcess::WaitExit(int timeoutMs) {
  // Checks every 10 ms. Even a timeoutMs of 0 checks once, and -1 cannot be mistaken for an exit
  // status.
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    if (!Running()) return status_;
    SleepMs(10);
  }
  return -1;
}

int ServerProcess::Stop() {
  if (Running()) kill(pid_, ServerUnderWine() ? SIGINT : SIGTERM);
  // If the child is still alive after the wait, it gets SIGKILL and up to 5 more seconds; -1 means
  // it still did not end.
  int status = WaitExit(ServerUnderWine() ? 15000 : 5000);
  if (status < 0) {
    kill(pid_, SIGKILL);
    status = WaitExit(5000);
  }
  return status;
}

std::string ServerProcess::Stderr() const {
  // A missing file gives an empty string.
  std::ifstream in(stderrPath_, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int Connect(int port, const char* source) {
  // SOCK_CLOEXEC keeps this socket from passing into programs that are spawned later.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (source != nullptr) {
    struct sockaddr_in local = {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    bind(fd, reinterpret_cast<struct sockaddr*>(&local), sizeof local);
  }
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Each poll waits timeoutMs afresh, so the time limit counts from the last data received. A
// timeout returns without setting closed.
std::string ReadAll(int fd, int timeoutMs, bool* closed) {
  std::string out;
  char buffer[65536];
  if (closed != nullptr) *closed = false;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return out;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed != nullptr) *closed = true;
      return out;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

std::string Exchange(int port, const std::vector<std::string>& pieces, int pauseMs,
                     const char* source) {
  int fd = Connect(port, source);
  // Split turns this marker into the status "<no connection>" with an empty body.
  if (fd < 0) return "<no connection>";
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pauseMs > 0) SleepMs(pauseMs);
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of killing the test with
    // SIGPIPE.
    send(fd, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
  }
  std::string answer = ReadAll(fd, 15000);
  close(fd);
  return answer;
}

std::string Get(int port, const std::string& target, const std::string& extraHeaders) {
  // The header block ends with the blank line added here, so each header in extraHeaders must end
  // with its own CRLF.
  return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\n" + extraHeaders + "\r\n");
}

Answer Split(const std::string& raw) {
  Answer answer;
  size_t end = raw.find("\r\n\r\n");
  std::string head = raw.substr(0, end);
  // With no blank line, the whole reply is treated as the head and the body is empty.
  answer.body = end == std::string::npos ? std::string() : raw.substr(end + 4);
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  answer.status = line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(": ");
    // Lines without ": " are skipped, and a header name that appears twice keeps its last value.
    if (colon != std::string::npos) answer.headers[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return answer;
}

}  // namespace qbtest
