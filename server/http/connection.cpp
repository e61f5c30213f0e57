// One whole request: checks, dispatch to the modules, and the answer.
#include <exception>
#include <new>

#include "platform/file.h"
#include "platform/notify.h"
#include "server/core/command_error.h"
#include "server/core/data_paths.h"
#include "server/core/page_path.h"
#include "server/core/params.h"
#include "server/core/wipe.h"
#include "server/http/command_answer.h"
#include "server/http/http_server.h"
#include "server/http/request_guard.h"
#include "server/http/request_path.h"
#include "server/http/response.h"

namespace {

// Rendered pages larger than this go to a scratch file, not memory.
constexpr size_t kRenderMemoryLimit = 1024 * 1024;
// Memory that grew beyond this is let go after its answer.
constexpr size_t kKeptMemory = 256 * 1024;
// Files up to this size are read whole rather than sent from the file.
constexpr int64_t kSmallFile = 64 * 1024;

bool CarriesSystem(const std::string& params) {
  return !GetParam(params, "system", 7, 12).empty();
}

// Empties an answer that will not be sent, clearing a page that may hold
// secrets first.
void DropAnswer(Outgoing& out) {
  if (out.wipeBody) WipeString(out.body);
  out = Outgoing();
}

}  // namespace

void HttpServer::Handle(Connection& c) {
  // The same-user check, made at acceptance, comes before everything else.
  if (c.otherUser) {
    OtherUserAnswer(c.answer);
    return;
  }
  if (c.request.GetState() == IncomingRequest::State::Refused) {
    RefuseUnread(c.request, c.answer);
    return;
  }
  try {
    HandleRequest(c.request, c.answer);
  } catch (const std::bad_alloc&) {
    DropAnswer(c.answer);
    platform::ShowMessage("メモリの確保に失敗しました。\n空きメモリ容量の不足などが考えられます。");
  } catch (const std::exception&) {
    // One failed request must not end the server; its connection just closes.
    DropAnswer(c.answer);
  }
}

void HttpServer::RefuseUnread(IncomingRequest& incoming, Outgoing& out) {
  // Too large a form gets the page that says so, with the way back.
  if (incoming.Refusal() == std::string_view(kPayloadTooLarge)) {
    RequestInfo& request = incoming.Head().info;
    request.SetFilePath(PageOfPath(request.filePath));
    RefuseOversizedForm(request);
    CommandOutcomeAnswer(out, request);
    return;
  }
  StatusAnswer(out, incoming.Refusal());
}

void HttpServer::HandleRequest(IncomingRequest& incoming, Outgoing& out) {
  RequestHead& head = incoming.Head();
  RequestInfo& request = head.info;
  // A generated page that was not moved into the answer goes with the request.
  WipeOnExit generatedPage(request.generatedPage);
  // A folder's address stands for its index page.
  request.SetFilePath(PageOfPath(request.filePath));
  request.requestedFile = RequestedFile(request.filePath);
  bool isGet = request.method == "GET";
  const std::string& params = isGet ? request.target : incoming.Body();
  bool command = CarriesSystem(params);
  // A page of another site may not drive a module.
  if (command && IsCrossSiteRequest(head.origin, head.fetchSite, head.host)) {
    StatusAnswer(out, kForbidden);
    return;
  }
  if (isGet)
    AnswerGet(out, request);
  else
    AnswerPost(out, request, incoming.Body());
  // A page held for a session goes with it (a logoff, a new login, the
  // time-out), whatever this request was.
  if (pageHeld_ && !heldSession_.empty() && !site_.SessionOpen(heldSession_)) DropHeldPage();
}

void HttpServer::AnswerGet(Outgoing& out, RequestInfo& request) {
  site_.Dispatch(request.target, request);
  if (!CommandOutcomeAnswer(out, request)) {
    if (site_.TakeNoContent())
      NoContentAnswer(out);
    else if (request.filePath == kScratchPage)
      AnswerGenerated(out, request);
    else
      AnswerFile(out, request.requestedFile, request.filePath);
  }
  // A page held for the next GET is sent now or no longer wanted. One held
  // for a session waits for that session's GET of "tmp": another frame or
  // an icon loading meanwhile leaves it.
  if (heldSession_.empty()) DropHeldPage();
}

void HttpServer::AnswerGenerated(Outgoing& out, RequestInfo& request) {
  // The page this request's command generated, else the one a form post
  // left for this GET. "tmp" on disk is never sent: the server never
  // writes it. A page kept for a session goes to that session only; a GET
  // without it is not found and leaves the page held.
  bool mayTakeHeld = pageHeld_ && (heldSession_.empty() || site_.InSession(request, heldSession_));
  std::string* page = request.pageGenerated ? &request.generatedPage
                      : mayTakeHeld          ? &heldPage_
                                             : nullptr;
  if (page == nullptr) {
    StatusAnswer(out, kNotFound);
    return;
  }
  bool failure = request.pageGenerated && request.pageTellsFailure;
  PageAnswer(out, std::move(*page), kScratchPage, failure ? "500 Internal Server Error" : "200 OK");
  out.wipeBody = true;
  if (page == &heldPage_) DropHeldPage();
}

void HttpServer::AnswerFile(Outgoing& out, const std::string& path, std::string_view pagePath) {
  ServedKind kind = ServedKind::Refused;
  platform::File page = IsPortalPath(path) ? served_.Open(path, kind) : platform::File();
  if (kind == ServedKind::Refused) {
    StatusAnswer(out, kNotFound);
    return;
  }
  if (kind == ServedKind::Icon) {
    IconAnswer(out, std::move(page), path);
    return;
  }
  // Small files are read in one go and sent from memory; large ones are
  // sent from the file and never held whole.
  int64_t size = page.OpenSize();
  bool small = size >= 0 && size <= kSmallFile;
  // A spare buffer is only taken for a file that goes into it.
  std::string content = small ? TakeSpare(static_cast<size_t>(size)) : std::string();
  bool inMemory = small && page.ReadExact(content, static_cast<size_t>(size));
  if (inMemory) page.Close();
  bool isTemplate = inMemory ? site_.HasMarker(content) : site_.HasCustomTags(page);
  if (!isTemplate) {
    if (inMemory) {
      PageAnswer(out, std::move(content), path);
    } else {
      Reuse(content);
      FileAnswer(out, std::move(page), path);
    }
    return;
  }
  // A page too large for memory spills into the private data folder.
  RenderSink sink(kDataFolder, kRenderMemoryLimit, TakeSpare(kRenderMemoryLimit));
  // Blocks link back to the page under the name the browser used.
  std::string name(pagePath);
  if (inMemory)
    site_.RenderPage(content, name, sink);
  else
    site_.RenderPage(page, name, sink);
  AnswerRendered(out, sink);
  Reuse(content);
}

void HttpServer::AnswerRendered(Outgoing& out, RenderSink& sink) {
  if (!sink.Spilled()) {
    PageAnswer(out, sink.TakeBuffer(), kScratchPage);
    return;
  }
  if (!sink.Finish()) return;
  platform::File rendered = sink.TakeSpill();
  if (rendered.IsOpen()) FileAnswer(out, std::move(rendered), kScratchPage);
}

void HttpServer::AnswerPost(Outgoing& out, RequestInfo& request, const std::string& body) {
  int handled = site_.Dispatch(body, request);
  if (CommandOutcomeAnswer(out, request)) return;
  bool generated = request.pageGenerated && request.filePath == kScratchPage;
  if (handled != 0) {
    // The page waits in memory for the GET of "tmp" the redirect leads to.
    if (generated) HoldPage(request.generatedPage, request.pageSession);
    std::string cookie;
    bool withCookie = site_.TakeSessionCookie(cookie);
    out.head = RedirectHeaders(request.host, request.filePath, withCookie ? &cookie : nullptr);
    return;
  }
  // A form the module turned down gets no answer when its page exists.
  if (generated) return;
  if (request.filePath != kScratchPage && IsPortalPath(request.requestedFile) &&
      platform::IsRegularFile(request.requestedFile))
    return;
  StatusAnswer(out, kNotFound);
}

void HttpServer::HoldPage(std::string& page, const std::string& session) {
  DropHeldPage();
  heldPage_ = std::move(page);
  heldSession_ = session;
  pageHeld_ = true;
}

void HttpServer::DropHeldPage() {
  WipeString(heldPage_);
  heldSession_.clear();
  pageHeld_ = false;
}

std::string HttpServer::TakeSpare(size_t size) {
  // The smallest that holds size, else the largest.
  std::string* pick = nullptr;
  for (std::string& spare : spares_)
    if (spare.capacity() >= size && (pick == nullptr || spare.capacity() < pick->capacity())) pick = &spare;
  if (pick == nullptr)
    pick = spares_[0].capacity() >= spares_[1].capacity() ? &spares_[0] : &spares_[1];
  std::string memory = std::move(*pick);
  *pick = std::string();
  memory.clear();
  return memory;
}

void HttpServer::Reuse(std::string& memory) {
  if (memory.capacity() > kKeptMemory) return;
  std::string& smaller = spares_[0].capacity() <= spares_[1].capacity() ? spares_[0] : spares_[1];
  if (memory.capacity() > smaller.capacity()) smaller = std::move(memory);
}
