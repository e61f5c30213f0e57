#include "server/http/command_answer.h"

#include "platform/clock.h"
#include "server/core/page_path.h"
#include "server/http/error_page.h"
#include "server/http/response.h"

bool CommandOutcomeAnswer(Outgoing& out, const RequestInfo& request) {
  if (request.error.status != 0) {
    // The link back leads to the page the form was on, found again next to
    // the address the answer is shown under.
    out.head = ErrorAnswer(request.error, BaseName(request.filePath), platform::Now());
    return true;
  }
  // A form post is redirected after dispatch as always, with its cookie.
  if (!request.redirectToPage || request.method != "GET") return false;
  out.head = RedirectHeaders(request.host, request.filePath, nullptr);
  return true;
}
