// The page a module command generated, read from the request as the server
// gets it, with the check that it never reached the disk.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "server/core/request_info.h"

namespace qbtest {

// The generated page of request, or "" when the command generated none.
// Called right after the command returns, in the portal folder.
inline std::string GeneratedPage(const RequestInfo& request) {
  EXPECT_FALSE(platform::IsRegularFile("tmp")) << "a generated page was written to the portal folder";
  return request.pageGenerated && request.filePath == "tmp" ? request.generatedPage : std::string();
}

}  // namespace qbtest
