// One whole request: checks, dispatch to the modules, and the answer.
#include <exception>
#include <new>

#include "platform/file.h"
#include "platform/notify.h"
#include "server/core/command_answer.h"
#include "server/core/command_error.h"
#include "server/core/data_paths.h"
#include "server/core/http_server.h"
#include "server/core/page_path.h"
#include "server/core/params.h"
#include "server/core/request_guard.h"
#include "server/core/response.h"

namespace {

// Rendered pages larger than this go to the scratch file, not memory.
constexpr size_t kRenderMemoryLimit = 1024 * 1024;
// Memory that grew beyond this is let go after its answer.
constexpr size_t kKeptMemory = 256 * 1024;
// Files up to this size are read whole rather than sent from the file.
constexpr int64_t kSmallFile = 64 * 1024;

bool CarriesSystem(const std::string& params) {
  return !GetParam(params, "system", 7, 12).empty();
}

}  // namespace

void HttpServer::Handle(Connection& c) {
  if (c.request.GetState() == IncomingRequest::State::Refused) {
    RefuseUnread(c.request, c.answer);
    return;
  }
  try {
    HandleRequest(c.request, c.answer);
  } catch (const std::bad_alloc&) {
    c.answer = Outgoing();
    platform::ShowMessage("メモリの確保に失敗しました。\n空きメモリ容量の不足などが考えられます。");
  } catch (const std::exception&) {
    // One failed request must not end the server; its connection just closes.
    c.answer = Outgoing();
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
  // A folder's address stands for its index page.
  request.SetFilePath(PageOfPath(request.filePath));
  bool isGet = request.method == "GET";
  const std::string& params = isGet ? request.target : incoming.Body();
  bool command = CarriesSystem(params);
  // A page of another site may not drive a module.
  if (command && IsCrossSiteRequest(head.origin, head.fetchSite, head.host)) {
    StatusAnswer(out, kForbidden);
    return;
  }
  // Only a module that ran may have left a generated page behind.
  if (command) scratchMayExist_ = true;
  if (isGet)
    AnswerGet(out, request);
  else
    AnswerPost(out, request, incoming.Body());
}

void HttpServer::AnswerGet(Outgoing& out, RequestInfo& request) {
  site_.Dispatch(request.target, request);
  if (CommandOutcomeAnswer(out, request)) return;
  if (site_.TakeNoContent()) {
    NoContentAnswer(out);
    return;
  }
  const std::string& path = request.filePath;
  platform::File page = IsPortalPath(path) ? platform::File::OpenRead(path) : platform::File();
  if (!page.IsOpen()) {
    StatusAnswer(out, kNotFound);
    return;
  }
  // Small files are read in one go and sent from memory; large ones are
  // sent from the file and never held whole.
  int64_t size = page.OpenSize();
  std::string content = TakeSpare(size > 0 ? static_cast<size_t>(size) : 0);
  bool inMemory = size >= 0 && size <= kSmallFile && page.ReadExact(content, static_cast<size_t>(size));
  if (inMemory) page.Close();
  // A page that a module generated is final: it is never rendered again.
  bool isTemplate = path != kScratchPage &&
                    (inMemory ? site_.HasMarker(content) : site_.HasCustomTags(page));
  if (!isTemplate) {
    if (inMemory)
      PageAnswer(out, std::move(content), path);
    else
      FileAnswer(out, std::move(page), path);
  } else {
    RenderSink sink(kScratchPage, kRenderMemoryLimit, TakeSpare(kRenderMemoryLimit));
    std::string pageName(BaseName(path));
    if (inMemory)
      site_.RenderPage(content, pageName, sink);
    else
      site_.RenderPage(page, pageName, sink);
    if (sink.Spilled()) scratchMayExist_ = true;
    AnswerRendered(out, sink);
    Reuse(content);
  }
  page.Close();
  // Whatever was generated is open for sending, or in memory.
  if (scratchMayExist_) platform::RemoveFile(kScratchPage);
  scratchMayExist_ = false;
}

void HttpServer::AnswerRendered(Outgoing& out, RenderSink& sink) {
  if (!sink.Spilled()) {
    PageAnswer(out, sink.TakeBuffer(), kScratchPage);
    return;
  }
  if (!sink.Finish()) return;
  platform::File rendered = platform::File::OpenRead(kScratchPage);
  if (rendered.IsOpen()) FileAnswer(out, std::move(rendered), kScratchPage);
}

void HttpServer::AnswerPost(Outgoing& out, RequestInfo& request, const std::string& body) {
  int handled = site_.Dispatch(body, request);
  if (CommandOutcomeAnswer(out, request)) return;
  if (handled != 0) {
    std::string cookie;
    bool withCookie = site_.TakeSessionCookie(cookie);
    out.head = RedirectHeaders(request.host, request.filePath, withCookie ? &cookie : nullptr);
    return;
  }
  // A form the module turned down gets no answer when its page exists.
  if (IsPortalPath(request.filePath) && platform::IsRegularFile(request.filePath)) return;
  StatusAnswer(out, kNotFound);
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
