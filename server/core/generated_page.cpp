#include "server/core/generated_page.h"

#include "platform/file.h"
#include "server/core/data_paths.h"
#include "server/core/page_path.h"

bool StartGeneratedPage(std::string& out, const RequestInfo& request, size_t lineLimit,
                        bool reportMissing) {
  if (!IsPortalPath(request.filePath)) return false;
  return CopyPageHead(out, request.filePath, lineLimit, reportMissing);
}

std::string ReturnPageName(const RequestInfo& request) {
  return std::string(BaseName(request.filePath));
}

bool PublishGeneratedPage(RequestInfo& request, std::string_view page) {
  // A scratch page is sent and deleted: it needs no flush to the disk.
  if (!platform::WriteFileAtomic(kScratchPage, page, false)) return false;
  request.SetFilePath(kScratchPage);
  return true;
}
