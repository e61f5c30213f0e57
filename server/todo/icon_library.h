// The icon library's pages and import, run by the ToDo commands.
#pragma once

#include <string>

#include "server/core/request_info.h"

// A table of all icons, four to a row, generated in memory as the answer.
int WriteIconPreviewPage(RequestInfo& request);
// The form that uploads an image file to "IconAdd".
int WriteIconAddPage(RequestInfo& request);
// Stores the uploaded image (checked by its first bytes, at most 1 MiB)
// in the icon folder under the base name the browser gave; non-zero when
// it was stored (added is then its name); else the request carries the
// reason.
int AddIcon(RequestInfo& request, std::string& added);
