// A request's path, taken the way a GET is answered with a file: the
// folder's index page, the decoded path (or the literal name), the portal
// path check, the file opened and the served-file rule. In a small portal
// with a data folder, an icon, the settings file, links out of the portal
// and onto the settings file, and a name holding "%", no path may get a
// file whose first bytes are "SECRET" sent, and a sent file lies inside
// the portal. Decoding itself: "%XX" in either case gives its byte back,
// and no zero byte comes out that was not sent.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/file.h"
#include "server/core/page_path.h"
#include "server/core/request_info.h"
#include "server/http/request_path.h"
#include "server/http/served_file.h"

namespace {

namespace fs = std::filesystem;

fs::path root;
std::string portal;
const ServedFiles* served = nullptr;

void Write(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void RemoveFixture() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void MakePortal() {
  std::string pattern = (fs::temp_directory_path() / "qb-fuzz-path-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  root = pattern;
  std::atexit(RemoveFixture);
  fs::path p = root / "portal";
  Write(p / "index.html", "page");
  Write(p / "sub" / "a b.html", "page");
  Write(p / "%41.html", "page");
  Write(p / "quintabelle.ini", "SECRET settings");
  Write(p / "QuintabelleData" / "ToDo.log", "SECRET store");
  Write(p / "QuintabelleData" / "Icon" / "star.png", "icon");
  Write(root / "outside" / "victim.txt", "SECRET outside");
  fs::create_directory_symlink(root / "outside", p / "out");
  fs::create_symlink(p / "quintabelle.ini", p / "settings.html");
  fs::create_directory_symlink(p / "QuintabelleData", p / "QuintabelleData" / "Icon" / "up");
  fs::create_symlink(p / "QuintabelleData" / "Icon" / "star.png", p / "star.png");
  if (!platform::ChangeDirectory(p.string())) std::abort();
  portal = fs::canonical(p).string() + "/";
  static const ServedFiles files("quintabelle.ini");
  served = &files;
}

// What a GET of path (without its query) would send; empty when refused.
std::string Sent(std::string_view path, std::string_view input) {
  RequestInfo request;
  request.SetFilePath(path);
  request.SetFilePath(PageOfPath(request.filePath));
  std::string file = RequestedFile(request.filePath);
  if (!IsPortalPath(file)) return std::string();
  // The check's own promise, told the plain way: relative, no ".." step.
  FUZZ_CHECK(!file.empty() && file[0] != '/', input);
  for (size_t start = 0; start <= file.size();) {
    size_t end = std::min(file.find('/', start), file.size());
    FUZZ_CHECK(file.substr(start, end - start) != "..", input);
    start = end + 1;
  }
  ServedKind kind = ServedKind::Refused;
  platform::File opened = served->Open(file, kind);
  if (!opened.IsOpen() || kind == ServedKind::Refused) return std::string();
  // The server's way of opening tells the same as asking the file.
  FUZZ_CHECK(served->KindOf(opened) == kind, input);
  FUZZ_CHECK(platform::RealPathOf(opened).starts_with(portal), input);
  std::string content;
  opened.ReadRest(content);
  return content.empty() ? std::string("(empty)") : content;
}

void CheckDecoding(std::string_view path) {
  std::string decoded = DecodeRequestPath(path);
  if (path.find('\0') == std::string_view::npos) FUZZ_CHECK(decoded.find('\0') == std::string::npos, path);
  // ASCII comes back as sent from its escapes, capital or small.
  std::string ascii;
  std::string escaped;
  static const char kUpper[] = "0123456789ABCDEF";
  static const char kLower[] = "0123456789abcdef";
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]) & 0x7F;
    if (c == 0) continue;
    const char* digits = i % 2 == 0 ? kUpper : kLower;
    ascii += static_cast<char>(c);
    escaped += '%';
    escaped += digits[c >> 4];
    escaped += digits[c & 15];
  }
  FUZZ_CHECK(DecodeRequestPath(escaped) == ascii, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (served == nullptr) MakePortal();
  std::string_view path(reinterpret_cast<const char*>(data), size);
  if (path.size() > RequestInfo::kTargetCapacity) return -1;
  CheckDecoding(path);
  std::string content = Sent(path, path);
  FUZZ_CHECK(!content.starts_with("SECRET"), path);
  return 0;
}
