#include "server/http/command_answer.h"

#include "platform/clock.h"
#include "server/core/page_path.h"
#include "server/http/error_page.h"
#include "server/http/response.h"

namespace {

// A download: saved by the browser, kept out of its cache.
void DownloadAnswer(Outgoing& out, RequestInfo& request) {
  std::string head = OkHeaders(static_cast<int64_t>(request.downloadContent.size()), platform::Now(),
                               "text/csv; charset=UTF-8");
  head.insert(head.size() - 2, "Content-Disposition: attachment; filename=\"" + request.downloadName +
                                   "\"\r\nCache-Control: no-store\r\n");
  out.head = std::move(head);
  out.body = std::move(request.downloadContent);
  out.wipeBody = true;
}

}  // namespace

bool CommandOutcomeAnswer(Outgoing& out, RequestInfo& request) {
  if (request.error.status != 0) {
    // The link back leads to the page the form was on, found again next to
    // the address the answer is shown under.
    out.head = ErrorAnswer(request.error, BaseName(request.filePath), platform::Now());
    return true;
  }
  if (!request.downloadName.empty()) {
    DownloadAnswer(out, request);
    return true;
  }
  // A form post is redirected after dispatch as always, with its cookie.
  if (!request.redirectToPage || request.method != "GET") return false;
  out.head = RedirectHeaders(request.host, request.filePath, nullptr);
  return true;
}
