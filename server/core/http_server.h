// The accept loop and one connection's request and answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/socket.h"
#include "server/core/render_sink.h"
#include "server/core/request_info.h"
#include "server/core/site.h"

class HttpServer {
 public:
  explicit HttpServer(Site& site) : site_(site) {}

  // Serves until the stop is confirmed or a stop signal arrives; false
  // when accepting failed for good.
  bool Run(platform::Socket& listener);

  // Answers one request whose header block (and perhaps the first body
  // bytes) has arrived on the connection.
  void HandleConnection(platform::Socket& connection, std::string_view received);

 private:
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

  Site& site_;
  // The scratch page may be on disk: left from an earlier run, written by a
  // module, or spilled by a large render. A plain page view need not look.
  bool scratchMayExist_ = true;
  // The memory of the last rendered copy, kept for the next one.
  std::string renderBuffer_;
};
