// The accept loop and the connections it serves. One thread waits for all
// connections at once: a request is handed to the modules only when it has
// arrived whole, and its answer is written as fast as the client takes it,
// so no single client can hold the others. Module work stays one request
// at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "server/core/render_sink.h"
#include "server/core/request_info.h"
#include "server/http/incoming_request.h"
#include "server/http/outgoing.h"
#include "server/http/served_file.h"
#include "server/http/site.h"

class HttpServer {
 public:
  // settingsPath: the settings file, which is never sent.
  HttpServer(Site& site, const std::string& settingsPath) : site_(site), served_(settingsPath) {}
  ~HttpServer() { DropHeldPage(); }
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves until the stop is confirmed or a stop signal arrives, then
  // finishes the answers under way; false when accepting failed for good.
  bool Run(platform::Socket& listener);

 private:
  struct Connection {
    platform::Socket socket;
    IncomingRequest request;
    Outgoing answer;
    bool answering = false;
    bool otherUser = false;  // another account of this machine: refused
    // The module's work the answer waits for (Site::TakeWaitingAnswer).
    uint64_t waitingFor = 0;
    int64_t acceptedMs = 0;
    // Reading: 10 s after the first byte (after acceptance while none
    // came); answering: 10 s after the last byte that left.
    int64_t deadlineMs = 0;
  };

  // Accepts what waits in the backlog; false when accepting failed for good.
  bool AcceptWaiting(platform::Socket& listener, int64_t now);
  // Connections waiting for their request, and the one open longest.
  size_t Waiting(const Connection** longest) const;
  // 0 when one more connection may wait now, else how long until the one
  // open longest may be closed for it.
  int64_t MsUntilRoom(int64_t now) const;
  // Makes room for one more waiting connection where the room is full:
  // the one open longest goes (MsUntilRoom has said that it may).
  void MakeRoom();
  // Reads what has arrived and answers a request that is whole; false
  // when the connection is done with.
  bool Receive(Connection& c, int64_t now);
  bool StartAnswer(Connection& c, int64_t now);
  // True when the answer may be sent: it waits for no module's work, or
  // that work has ended (and the answer says how).
  bool AnswerReady(Connection& c);
  // Writes what the socket takes; false when the answer is done with.
  bool Send(Connection& c, int64_t now);
  void Close(Connection& c, bool answered);

  // One whole request: checks, the module, and the answer (connection.cpp).
  void Handle(Connection& c);
  void HandleRequest(IncomingRequest& incoming, Outgoing& out);
  // The answer to a request refused before it was read whole.
  void RefuseUnread(IncomingRequest& incoming, Outgoing& out);
  void AnswerGet(Outgoing& out, RequestInfo& request);
  // The generated page under "tmp": this request's, else the held one.
  void AnswerGenerated(Outgoing& out, RequestInfo& request);
  // A page file of the portal, rendered when it is a template.
  // path: the file on disk; pagePath: the page as the request named it.
  void AnswerFile(Outgoing& out, const std::string& path, std::string_view pagePath);
  // A rendered copy from memory or from the scratch file.
  void AnswerRendered(Outgoing& out, RenderSink& sink);
  void AnswerPost(Outgoing& out, RequestInfo& request, const std::string& body);
  // Keeps a form's generated page for the next GET, or for its session's
  // GET of "tmp" when it names one; an earlier one goes.
  void HoldPage(std::string& page, const std::string& session);
  // Clears the held page's memory before letting it go.
  void DropHeldPage();
  // Memory for a page of size bytes, from an earlier answer when one is
  // kept, so that page after page takes no fresh memory from the system.
  std::string TakeSpare(size_t size);
  // Keeps the memory of an answer that is done with.
  void Reuse(std::string& memory);

  Site& site_;
  ServedFiles served_;
  std::vector<Connection> connections_;  // in order of acceptance
  std::vector<platform::Waiting> waits_;
  // The listener's own end, which every connection it accepts shares.
  platform::Endpoint listenerEnd_;
  // Whether the last look at the listener found more than one connection
  // waiting, and how many times it was looked at one connection at a time.
  bool burst_ = false;
  uint32_t calmWakes_ = 0;
  // The page a form post generated, answered at the GET of "tmp" that its
  // redirect leads to. Without a session it is dropped at the next GET,
  // whatever it asks for; one generated for a session waits for that
  // session's GET of "tmp" until the session ends. A later form's page
  // replaces it. Memory only, as it may hold a password.
  std::string heldPage_;
  bool pageHeld_ = false;
  std::string heldSession_;
  // Memory kept from earlier answers: a page read whole, a rendered copy.
  std::array<std::string, 2> spares_;
};
