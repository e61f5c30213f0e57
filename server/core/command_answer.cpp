#include "server/core/command_answer.h"

#include "platform/clock.h"
#include "server/core/error_page.h"
#include "server/core/page_path.h"

bool SendCommandOutcome(platform::Socket& connection, const RequestInfo& request) {
  if (request.error.status == 0) return false;
  // The link back leads to the page the form was on, found again next to
  // the address the answer is shown under.
  connection.SendAll(ErrorAnswer(request.error, BaseName(request.filePath), platform::Now()));
  return true;
}
