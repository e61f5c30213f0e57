// Whether a requested path stays inside the portal folder.
#pragma once

#include <string_view>

// False for an empty path, a root or drive prefix, and any ".." step.
bool IsPortalPath(std::string_view path);
