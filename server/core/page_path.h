// Requested paths: whether they stay inside the portal folder, and the
// page's own name.
#pragma once

#include <string>
#include <string_view>

// False for an empty path, a root or drive prefix, and any ".." step.
bool IsPortalPath(std::string_view path);

// The name without its folders: "sub/page.html" gives "page.html".
std::string_view BaseName(std::string_view path);

// The page a path names: a folder path (empty, or ending in "/") names the
// folder's index.html, so the bare address opens the portal.
std::string PageOfPath(std::string_view path);

// The icon folder's address as a link from the page at pagePath (as the
// request named it), ending in "/": "./QuintabelleData/Icon/" beside a page
// of the portal folder, "/QuintabelleData/Icon/" from a page in a
// sub-folder, where "./" would lead into that sub-folder.
std::string IconFolderLink(std::string_view pagePath);
