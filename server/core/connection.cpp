// One request: checks, dispatch to the modules, and the answer.
#include "platform/file.h"
#include "server/core/data_paths.h"
#include "server/core/http_server.h"
#include "server/core/page_path.h"
#include "server/core/params.h"
#include "server/core/request_guard.h"
#include "server/core/request_parser.h"
#include "server/core/response.h"

namespace {

// Form posts above this size are refused unread.
constexpr int32_t kMaxPostBody = 16 * 1024 * 1024;
// A POST body that stops arriving for this long is given up.
constexpr int kBodyStallMs = 10000;
// Rendered pages larger than this go to the scratch file, not memory.
constexpr size_t kRenderMemoryLimit = 1024 * 1024;
// A render buffer that grew beyond this is let go after its page.
constexpr size_t kKeptRenderBuffer = 256 * 1024;
// Files up to this size are read whole rather than streamed.
constexpr int64_t kSmallFile = 64 * 1024;

// A Host that is there and names another machine.
bool IsForeignHost(std::string_view host) { return !host.empty() && !IsLoopbackHost(host); }

bool CarriesSystem(const std::string& params) {
  return !GetParam(params, "system", 7, 12).empty();
}

}  // namespace

void HttpServer::HandleConnection(platform::Socket& connection, std::string_view received) {
  RequestInfo request;
  ParseRequest(request, received.substr(0, kRequestTextLimit));
  bool isGet = request.method == "GET";
  bool isPost = request.method == "POST";
  // A page of another site may not reach us under another host's name,
  // neither in the parsed text nor past its end.
  std::string_view headers = HeaderBlock(received);
  if (IsForeignHost(request.host) || IsForeignHost(HeaderValue(headers, "Host: "))) {
    SendStatus(connection, kForbidden);
    return;
  }
  if (!isGet && !isPost) {
    SendStatus(connection, kNotImplemented);
    return;
  }
  std::string body;
  if (isPost) {
    if (request.contentLength > kMaxPostBody) {
      SendStatus(connection, kPayloadTooLarge);
      return;
    }
    if (request.contentLength < 0) request.contentLength = 0;
    if (!ReadPostBody(body, received, request, connection)) return;
  }
  const std::string& params = isGet ? request.target : body;
  bool command = CarriesSystem(params);
  if (command && IsCrossSiteRequest(headers, request.host)) {
    SendStatus(connection, kForbidden);
    return;
  }
  // Only a module that ran may have left a generated page behind.
  if (command) scratchMayExist_ = true;
  if (isGet)
    AnswerGet(connection, request);
  else
    AnswerPost(connection, request, body);
}

bool HttpServer::ReadPostBody(std::string& body, std::string_view received,
                             const RequestInfo& request, platform::Socket& connection) {
  bool found = false;
  std::string_view first = BodyInRequestText(received, request.contentLength, found);
  // Without its blank line in the request text the body cannot be told
  // apart; it counts as empty and nothing more is read.
  body.assign(first);
  size_t wanted = found ? static_cast<size_t>(request.contentLength) : 0;
  if (body.size() < wanted) body.reserve(wanted);
  char buffer[65536];
  while (body.size() < wanted) {
    if (!platform::WaitReadable(connection, kBodyStallMs)) return false;
    size_t room = wanted - body.size();
    long n = connection.Receive(buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n == -2) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the peer closed: take what came
    body.append(buffer, static_cast<size_t>(n));
  }
  EndBodyText(body);
  return true;
}

void HttpServer::AnswerGet(platform::Socket& connection, RequestInfo& request) {
  site_.Dispatch(request.target, request);
  if (site_.TakeNoContent()) {
    SendNoContent(connection);
    return;
  }
  const std::string& path = request.filePath;
  platform::File page = IsPortalPath(path) ? platform::File::OpenRead(path) : platform::File();
  if (!page.IsOpen()) {
    SendStatus(connection, kNotFound);
    return;
  }
  // Small files are read in one go and sent from memory; large ones are
  // streamed and never held whole.
  std::string content;
  int64_t size = page.OpenSize();
  bool inMemory = size >= 0 && size <= kSmallFile && page.ReadExact(content, static_cast<size_t>(size));
  if (inMemory) page.Close();
  // A page that a module generated is final: it is never rendered again.
  bool isTemplate = path != kScratchPage &&
                    (inMemory ? site_.HasMarker(content) : site_.HasCustomTags(page));
  if (!isTemplate) {
    if (inMemory)
      SendPage(connection, content, path);
    else
      SendFile(connection, page, path);
  } else {
    RenderSink sink(kScratchPage, kRenderMemoryLimit, std::move(renderBuffer_));
    std::string pageName(BaseName(path));
    if (inMemory)
      site_.RenderPage(content, pageName, sink);
    else
      site_.RenderPage(page, pageName, sink);
    if (sink.Spilled()) scratchMayExist_ = true;
    SendRendered(connection, sink);
    renderBuffer_ = sink.TakeBuffer();
    if (renderBuffer_.capacity() > kKeptRenderBuffer) renderBuffer_ = std::string();
  }
  page.Close();
  // Whatever was generated has been sent.
  if (scratchMayExist_) platform::RemoveFile(kScratchPage);
  scratchMayExist_ = false;
}

void HttpServer::SendRendered(platform::Socket& connection, RenderSink& sink) {
  if (!sink.Spilled()) {
    SendPage(connection, sink.Memory(), kScratchPage);
    return;
  }
  if (!sink.Finish()) return;
  platform::File rendered = platform::File::OpenRead(kScratchPage);
  if (rendered.IsOpen()) SendFile(connection, rendered, kScratchPage);
}

void HttpServer::AnswerPost(platform::Socket& connection, RequestInfo& request,
                           const std::string& body) {
  if (site_.Dispatch(body, request) != 0) {
    std::string cookie;
    bool withCookie = site_.TakeSessionCookie(cookie);
    SendText(connection, RedirectHeaders(request.host, request.filePath, withCookie ? &cookie : nullptr));
    return;
  }
  // A form the module turned down gets no answer when its page exists.
  if (IsPortalPath(request.filePath) && platform::IsRegularFile(request.filePath)) return;
  SendStatus(connection, kNotFound);
}
