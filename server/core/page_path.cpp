#include "server/core/page_path.h"

#include "server/core/data_paths.h"

std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPortalPath(std::string_view path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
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
