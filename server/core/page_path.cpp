#include "server/core/page_path.h"

#include "server/core/data_paths.h"
#include "server/core/sjis.h"

std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPortalPath(std::string_view path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  // A step ends at "/", or at a "\" that is a character of its own and not
  // the second byte of a double-byte one ("表" ends in that byte).
  size_t start = 0;
  size_t i = 0;
  for (;;) {
    bool last = i == path.size();
    if (!last && path[i] != '/' && path[i] != '\\') {
      i += sjis::CharLength(path, i);
      continue;
    }
    if (path.substr(start, i - start) == "..") return false;
    if (last) return true;
    start = ++i;
  }
}

std::string PageOfPath(std::string_view path) {
  std::string page(path);
  if (page.empty() || page.back() == '/') page += "index.html";
  return page;
}

std::string IconFolderLink(std::string_view pagePath) {
  bool inSubFolder = pagePath.find('/') != std::string_view::npos;
  return std::string(inSubFolder ? "/" : "./") + kIconFolder + "/";
}
