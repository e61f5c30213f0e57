// The icon folder: its file list, the preview and add pages, and the
// upload of an image file.
#include <vector>

#include "platform/file.h"
#include "server/core/command_error.h"
#include "server/core/data_paths.h"
#include "server/core/generated_page.h"
#include "server/core/html_escape.h"
#include "server/core/icon_address.h"
#include "server/core/icon_list.h"
#include "server/core/page_links.h"
#include "server/core/page_path.h"
#include "server/core/portable_name.h"
#include "server/core/sjis.h"
#include "server/todo/icon_library.h"
#include "server/todo/image_signature.h"
#include "server/todo/todo_system.h"

namespace {

constexpr int kCellsPerRow = 4;
// The file field of the add-icon form.
constexpr char kFileField[] = "path";
constexpr size_t kIconSizeLimit = 1024 * 1024;
constexpr size_t kIconNameLimit = 127;
// The reasons an icon is not added, shown on the error page.
constexpr char kNoFile[] = "画像ファイルが選ばれていません。「ファイルを選択」で画像を選んでから「追加」を押してください。";
constexpr char kBadName[] =
    "この名前のファイルはアイコンにできません（空の名前、「.」で始まる名前、制御文字を含む名前は使えません）。";
constexpr char kNameTooLong[] =
    "画像ファイルの名前が長すぎます（拡張子を除いて、漢字やかななら 61 文字、半角の英数字なら 122 文字まで）。"
    "短い名前にしたファイルを選んでください。";
constexpr char kAddressTooLong[] =
    "この名前ではアイコンのアドレスが長くなりすぎて表示できません。もっと短い名前にしてください。";
constexpr char kTooLarge[] = "画像が大きすぎます。アイコンにできるのは 1 MiB までの画像です。";
constexpr char kNotAnImage[] =
    "選ばれたファイルは画像ではありません。PNG・GIF・JPEG・BMP・ICO・WebP の画像を選んでください。";
constexpr char kWrongExtension[] =
    "ファイル名の拡張子が画像の種類と合いません。PNG は .png、GIF は .gif、JPEG は .jpg か .jpeg、BMP は .bmp、ICO は .ico、WebP は .webp で終わる名前にしてください。";
constexpr char kNotWritten[] =
    "アイコンのフォルダー（QuintabelleData/Icon）に書き込めませんでした。ディスクの空きと書き込みの権限を確かめてください。";
// What the file chooser offers first.
constexpr char kAcceptedTypes[] =
    ".png,.gif,.jpg,.jpeg,.bmp,.ico,.webp,image/png,image/gif,image/jpeg,image/bmp,image/x-icon,image/webp";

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

void AppendIconTable(std::string& out, std::string_view iconFolder) {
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
      out.append("<img src=\"").append(EscapeHtml(IconAddress(iconFolder, found[next].name)));
      out.append("\" alt=\"").append(name);
      out.append("\"><br>").append(name).append("\r\n</td>");
      ++cells;
    }
    out.append("</tr>");
  }
  out.append("</table>");
}

// The name after the last folder separator: "/" or a "\" of a path typed
// the Windows way (never the second byte of a double-byte character). A
// ":" is part of the name, which the name check then refuses: taken as a
// separator it would store "notes: todo.png" as " todo.png".
std::string_view FileNamePart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    char c = path[i];
    if (c == '/' || c == '\\') start = i + 1;
  }
  return path.substr(start);
}

// A name the icon folder lists and the store keeps on one line: not
// hidden (a leading "."), no control bytes.
bool IsIconName(std::string_view name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// An icon is shown through its address, which must fit the request path
// the server reads.
bool IsServedName(std::string_view name) {
  return IconAddress(std::string(kIconFolder) + "/", name).size() < RequestInfo::kFilePathCapacity;
}

const UploadedFile* FindUpload(const RequestInfo& request, std::string_view field) {
  for (const UploadedFile& file : request.uploads)
    if (file.field == field) return &file;
  return nullptr;
}

}  // namespace

int WriteIconPreviewPage(RequestInfo& request) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return 0;
  AppendCloseLink(page, ReturnPageName(request));
  AppendIconTable(page, IconFolderLink(request.filePath));
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int WriteIconAddPage(RequestInfo& request) {
  std::string page;
  if (!StartGeneratedPage(page, request)) return 0;
  page.append("\r\n<table bordar=0 align=\"center\"><tr><td>");
  // The file itself is uploaded; the server never opens a path it is sent.
  page.append("\r\n<form method=\"POST\" action=\"./").append(ReturnPageName(request));
  page.append("\" enctype=\"multipart/form-data\">\r\n");
  page.append("<input type=hidden name=system value=\"ToDo\">\r\n");
  page.append("<input type=hidden name=mode value=\"IconAdd\">\r\n");
  page.append("<p>画像ファイルを選択してください。</p>\r\n");
  page.append("<p>PNG・GIF・JPEG・BMP・ICO・WebP の画像を 1 MiB まで追加できます。</p>\r\n");
  page.append("<input name=path type=file size=\"50\" accept=\"").append(kAcceptedTypes).append("\">\r\n");
  page.append("<input type=submit value=\"追加\">\r\n");
  page.append("</form></td></tr></table>\r\n");
  AppendBackLink(page, ReturnPageName(request));
  page.append("</body></html>");
  return PublishGeneratedPage(request, page) ? 1 : 0;
}

int AddIcon(RequestInfo& request, std::string& added) {
  const UploadedFile* file = FindUpload(request, kFileField);
  if (file == nullptr || file->fileName.empty()) return RefuseCommand(request, kNoFile);
  std::string name(FileNamePart(file->fileName));
  if (!IsIconName(name)) return RefuseCommand(request, kBadName);
  if (name.size() > kIconNameLimit || !FitsOnDisk(name)) return RefuseCommand(request, kNameTooLong);
  if (file->content.size() > kIconSizeLimit) return RefuseCommand(request, kTooLarge);
  if (!HasImageSignature(file->content)) return RefuseCommand(request, kNotAnImage);
  if (!NamedAsItsImageType(name, file->content)) return RefuseCommand(request, kWrongExtension);
  if (!IsPortableFileName(name)) return RefuseCommand(request, kNotPortableName);
  if (!IsServedName(name)) return RefuseCommand(request, kAddressTooLong);
  // An icon of the same name is replaced whole or not at all.
  if (!platform::WriteFileAtomic(std::string(kIconFolder) + "/" + name, file->content))
    return FailCommand(request, kNotWritten);
  added = name;
  return 1;
}
