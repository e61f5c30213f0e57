// The icon library's pages and import, run by the ToDo commands.
#pragma once

#include <string>

#include "server/core/request_info.h"

// A table of all icons, four to a row, generated into the scratch page.
int WriteIconPreviewPage(RequestInfo& request);
// The form that posts the path of an image file to "IconAdd".
int WriteIconAddPage(RequestInfo& request);
// Copies the regular file at the posted path into the icon folder under
// its own name; non-zero when it was copied.
int AddIcon(const std::string& params);
