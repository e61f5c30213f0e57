// The server program: start-up, the accept loop and one connection's
// request and answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/instance_lock.h"
#include "platform/socket.h"
#include "server/portal/options.h"
#include "server/portal/portal.h"

class PortalApp {
 public:
  explicit PortalApp(AppOptions options) : options_(std::move(options)) {}

  // Runs the whole server; returns the program's exit status.
  int Start();
  // Releases the single-instance lock; runs once at program end.
  void Finish();

  // Answers one request whose header block (and perhaps the first body
  // bytes) has arrived on the connection.
  void HandleConnection(platform::Socket& connection, std::string_view received);

  std::string exeFolder;  // ends in "/"
  platform::InstanceLock instanceMutex;
  std::string portalFolder;
  Portal portal;
  std::string settingsPath;

 private:
  // Serves until the stop is confirmed or a stop signal arrives; false
  // when accepting failed for good.
  bool AcceptLoop(platform::Socket& listener);
  // HandleConnection, then the connection is closed; nothing it throws
  // ends the server.
  void Serve(platform::Socket& connection, const std::string& received);
  void AnswerGet(platform::Socket& connection, RequestInfo& request);
  // Sends a rendered copy from memory or from the scratch file.
  void SendRendered(platform::Socket& connection, RenderSink& sink);
  void AnswerPost(platform::Socket& connection, RequestInfo& request, const std::string& body);
  // Reads the rest of a POST body; false when the peer failed or stalled.
  bool ReadPostBody(std::string& body, std::string_view received, const RequestInfo& request,
                    platform::Socket& connection);

  AppOptions options_;
  // The scratch page may be on disk: left from an earlier run, written by a
  // module, or spilled by a large render. A plain page view need not look.
  bool scratchMayExist_ = true;
  // The memory of the last rendered copy, kept for the next one.
  std::string renderBuffer_;
};
