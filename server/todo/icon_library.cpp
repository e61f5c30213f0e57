// The icon folder: its file list, the preview and add pages, and the
// import of an image file.
#include <vector>

#include "platform/file.h"
#include "server/core/bounded_param.h"
#include "server/core/data_paths.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/icon_list.h"
#include "server/core/params.h"
#include "server/core/sjis.h"
#include "server/todo/icon_library.h"

namespace {

constexpr size_t kPathLimit = 255;
constexpr int kCellsPerRow = 4;

// The folder as a directory search sees it: "." and ".." come first, so an
// existing folder always has entries; a missing one has none.
std::vector<platform::DirEntry> SearchIconFolder() {
  std::vector<platform::DirEntry> found;
  if (!platform::IsDirectory(kIconFolder)) return found;
  for (const char* dot : {".", ".."}) {
    platform::DirEntry entry;
    entry.name = dot;
    entry.isDirectory = true;
    found.push_back(entry);
  }
  std::vector<platform::DirEntry> listed = platform::ListDirectory(kIconFolder);
  found.insert(found.end(), listed.begin(), listed.end());
  return found;
}

void AppendIconTable(std::string& out) {
  out.append("\r\n<table bordar=1 align=\"center\">\r\n");
  std::vector<platform::DirEntry> found = SearchIconFolder();
  size_t next = 0;
  // A row is begun while entries are left, even if they are all left out.
  while (next < found.size()) {
    out.append("<tr>");
    for (int cells = 0; cells < kCellsPerRow && next < found.size(); ++next) {
      if (!IsIconFile(found[next])) continue;
      std::string name = EscapeHtml(found[next].name);
      out.append("<td align=\"center\">");
      out.append("<img src=\"./QuintabelleData/Icon/").append(name).append("\" alt=\"").append(name);
      out.append("\"><br>").append(name).append("\r\n</td>");
      ++cells;
    }
    out.append("</tr>");
  }
  out.append("</table>");
}

// The name after the last folder separator: "/", ":" or a "\" of a path
// typed the Windows way (never the second byte of a double-byte character).
std::string_view FileNamePart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '/' || c == '\\' || c == ':') {
      start = i + 1;
    } else if (sjis::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size() && path[i + 1] != '/' &&
               path[i + 1] != ':') {
      ++i;
    }
  }
  return path.substr(start);
}

// Wildcards name no one file; a NUL would cut the path short.
bool IsPlainPath(std::string_view path) {
  return path.find_first_of(std::string_view("*?\0", 3)) == std::string_view::npos;
}

}  // namespace

int WriteIconPreviewPage(RequestInfo& request) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return 0;
  AppendIconTable(page);
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int WriteIconAddPage(RequestInfo& request) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return 0;
  page.append("\r\n<table bordar=0 align=\"center\"><tr><td>");
  page.append("\r\n<form method=\"POST\" action=\"./").append(ReturnPageName(request)).append("\">\r\n");
  page.append("<input type=hidden name=system value=\"ToDo\">\r\n");
  page.append("<input type=hidden name=mode value=\"IconAdd\">\r\n");
  page.append("<p>画像ファイルを選択してください。</p>\r\n");
  page.append("<input name=path type=file size=\"50\">\r\n");
  page.append("<input type=submit value=\"追加\">\r\n");
  page.append("</form></td></tr></table>\r\n");
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int AddIcon(const std::string& params) {
  std::string encoded;
  if (!ReadBoundedParam(params, "path", 5, kPathLimit, encoded) || encoded.empty()) return 0;
  std::string path = DecodeFormValue(encoded);
  std::string_view name = FileNamePart(path);
  if (!IsPlainPath(path) || name.empty() || name == "." || name == "..") return 0;
  // Only a regular file is read; the copy replaces an icon of the same
  // name whole or not at all.
  std::string content;
  if (!platform::ReadWholeFile(path, content)) return 0;
  return platform::WriteFileAtomic(std::string(kIconFolder) + "/" + std::string(name), content) ? 1 : 0;
}
