#include "server/core/generated_page.h"

#include "server/core/data_paths.h"
#include "server/core/page_path.h"
#include "server/core/wipe.h"

bool StartGeneratedPage(std::string& out, const RequestInfo& request, size_t lineLimit,
                        bool reportMissing) {
  // A request made inside the program names its page on disk as it is.
  const std::string& page = request.requestedFile.empty() ? request.filePath : request.requestedFile;
  if (!IsPortalPath(page)) return false;
  return CopyPageHead(out, page, lineLimit, reportMissing);
}

std::string ReturnPageName(const RequestInfo& request) {
  return std::string(BaseName(request.filePath));
}

bool PublishGeneratedPage(RequestInfo& request, std::string_view page) {
  // An earlier page of the same request is cleared before its memory goes.
  WipeString(request.generatedPage);
  request.generatedPage.assign(page);
  request.pageGenerated = true;
  request.SetFilePath(kScratchPage);
  return true;
}
