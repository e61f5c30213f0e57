// Starts the real server binary on a free port with a temporary portal
// folder and speaks raw HTTP to it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qbtest {

using TempFolder = TempDir;

int FreePort();

// The programs under test: the build's own, or those that the variables
// QUINTABELLE_BIN and QUINTABELLE_CONFIG_BIN name. A Windows program
// (".exe") runs under Wine, with the Wine prefix the environment names.
std::string ServerBinary();
std::string ConfigBinary();
bool ServerUnderWine();
// The argument list that runs binary: the program itself, or wine and it.
std::vector<std::string> CommandOf(const std::string& binary);

// The settings text: SYSTEM with the portal and port, and CUSTOMTAG with a
// marker "<!--qb-->" and each key's name in small letters as its tag.
std::string SettingsText(const std::string& portal, int port);

struct ServerOptions {
  std::string instance;          // empty: a unique name
  std::string answer = "no";     // answer to the stop question
  std::string settingsPath;      // empty: Quintabelle.ini in the portal
  std::string workingFolder;     // empty: the portal
  bool waitForPort = true;
  std::string clipboardCommand;  // empty: the desktop's own helper
  // NAME=VALUE entries that replace the test's own (NAME= alone removes it).
  std::vector<std::string> environment;
};

inline ServerOptions WithAnswer(const std::string& answer) {
  ServerOptions options;
  options.answer = answer;
  return options;
}

class ServerProcess {
 public:
  ~ServerProcess();
  // Starts the binary; with waitForPort, returns once the port accepts.
  bool Start(const std::string& portal, int port, const ServerOptions& options = {});
  // Waits for the process to end by itself; its exit status, or -1 on time-out.
  int WaitExit(int timeoutMs);
  // SIGTERM (under Wine SIGINT, which reaches the program as Ctrl+C),
  // then the exit status.
  int Stop();
  bool Running();
  std::string Stderr() const;
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
  std::string stderrPath_;
};

// Connects to 127.0.0.1:port (from source when given), sends each piece
// with pauseMs between them, and reads the answer until the server closes.
std::string Exchange(int port, const std::vector<std::string>& pieces, int pauseMs = 0,
                     const char* source = nullptr);
inline std::string Exchange(int port, const std::string& request) {
  return Exchange(port, std::vector<std::string>{request});
}
std::string Get(int port, const std::string& target, const std::string& extraHeaders = "");

// Pauses the test for ms milliseconds.
void SleepMs(int ms);
// Connects and returns the socket without sending anything.
int Connect(int port, const char* source = nullptr);
// Reads until the server closes or timeoutMs passes; closed tells which.
std::string ReadAll(int fd, int timeoutMs, bool* closed = nullptr);

// The UTF-8 form of a u8 literal as a byte string.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The whole short answer that refuses a request or finds nothing: status
// line, type, nosniff, and the status as the body.
inline std::string StatusOnlyAnswer(const std::string& status) {
  return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nX-Content-Type-Options: nosniff\r\n\r\n" + status;
}

// Header block and body of an answer.
struct Answer {
  std::string status;
  std::map<std::string, std::string> headers;
  std::string body;
};
Answer Split(const std::string& raw);

}  // namespace qbtest
