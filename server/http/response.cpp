/*
 * Builds each answer into an Outgoing by setting head, plus either body for a page held in memory
 * or file and fileEnd for a file sent after it. Most header blocks come from AnswerHeaders, which
 * writes HTTP/1.0, Content-Length, Date when it can, Connection: close, the content type and
 * nosniff. Content types come from two tables: one matched exactly for pages and one matched
 * without case for icons.
 */
#include "server/http/response.h"

#include "platform/clock.h"
#include "server/core/page_path.h"
#include "server/core/sjis.h"

namespace {

struct ContentType {
  std::string_view extension;
  const char* type;
};

// Extensions match exactly, so "HTML" or "Jpg" fall through to text/plain.
constexpr ContentType kContentTypes[] = {
    {"html", "text/html"},       {"htm", "text/html"},         {"tmp", "text/html"},
    {"txt", "text/plain"},       {"xml", "text/xml"},          {"css", "text/css"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"png", "image/png"},        {"wave", "audio/wav"},        {"mp3", "audio/mpeg"},
    {"midi", "audio/midi"},      {"mid", "audio/mid"},         {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},       {"zip", "application/zip"},   {"pdf", "application/pdf"},
    {"swf", "application/x-shockwave-flash"},
};

// Icons go out as the images they are, whatever the case of their
// extension: an upload's name ends in its image type's extension, any case.
constexpr ContentType kIconTypes[] = {
    {"png", "image/png"},  {"gif", "image/gif"},           {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"}, {"bmp", "image/bmp"},          {"ico", "image/x-icon"},
    {"webp", "image/webp"},
};

}  // namespace

const char* ContentTypeFor(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  // A name without a dot is matched whole, and only the last extension counts: "a.tar.gz" is
  // looked up as "gz".
  std::string_view extension = dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
  for (const ContentType& row : kContentTypes)
    if (row.extension == extension) return row.type;
  return "text/plain";
}

const char* IconContentType(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  for (const ContentType& row : kIconTypes)
    if (sjis::EqualsNoCase(row.extension, fileName.substr(dot + 1))) return row.type;
  // An icon an older build took under another name: never a page.
  return "application/octet-stream";
}

std::string DateHeader(std::time_t now) {
  std::tm utc;
  // A time that cannot be converted leaves the Date line out.
  if (!platform::ToUtcTime(now, utc)) return std::string();
  std::string date = platform::FormatUtcDate(utc);
  return date.empty() ? date : "Date: " + date + " GMT\r\n";
}

std::string AnswerHeaders(std::string_view status, int64_t length, std::time_t now,
                          std::string_view contentType) {
  std::string headers = "HTTP/1.0 ";
  headers += status;
  headers += "\r\nContent-Length: " + std::to_string(length) + "\r\n";
  headers += DateHeader(now);
  headers += "Connection: close\r\nContent-Type: ";
  headers += contentType;
  headers += "\r\n";
  headers += kNoSniff;
  // This CR LF closes the header block, so the body follows directly.
  headers += "\r\n";
  return headers;
}

std::string OkHeaders(int64_t length, std::time_t now, std::string_view contentType) {
  return AnswerHeaders("200 OK", length, now, contentType);
}

namespace {

void SendFileAs(Outgoing& out, platform::File file, const char* contentType) {
  int64_t length = file.OpenSize();
  // A negative size sends a zero-length answer, and fileEnd 0 keeps SendSome from sending any of
  // the file.
  if (length < 0) length = 0;
  out.head = OkHeaders(length, platform::Now(), contentType);
  // The open file passes to out, and the whole file is sent.
  out.file = std::move(file);
  out.fileEnd = length;
}

}  // namespace

void FileAnswer(Outgoing& out, platform::File file, std::string_view fileName) {
  SendFileAs(out, std::move(file), ContentTypeFor(BaseName(fileName)));
}

void IconAnswer(Outgoing& out, platform::File file, std::string_view fileName) {
  SendFileAs(out, std::move(file), IconContentType(BaseName(fileName)));
}

void PageAnswer(Outgoing& out, std::string page, std::string_view fileName, std::string_view status) {
  // The type follows the file name, so a page built from a .tmp template goes out as text/html.
  out.head = AnswerHeaders(status, static_cast<int64_t>(page.size()), platform::Now(),
                           ContentTypeFor(BaseName(fileName)));
  out.body = std::move(page);
}

void StatusAnswer(Outgoing& out, std::string_view status) {
  // No Content-Length and no Date: the body is the status text itself, such as "404 Not Found",
  // ending when the connection closes.
  out.head = "HTTP/1.0 ";
  out.head += status;
  out.head += "\r\nContent-Type: text/html\r\n";
  out.head += kNoSniff;
  out.head += "\r\n";
  out.head += status;
}

void NoContentAnswer(Outgoing& out) {
  // A 204 carries no body, so no length or type is sent.
  out.head = "HTTP/1.0 204 No Content\r\n";
  out.head += kNoSniff;
  out.head += "\r\n";
}

void OtherUserAnswer(Outgoing& out) {
  static constexpr std::string_view kPage =
      "<html><head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
      "<title>Quintabelle</title>\r\n"
      "</head><body>\r\n"
      "<p>このQuintabelleは、このコンピュータを使う別のユーザーのものです。</p>\r\n"
      "<p>ご自分のQuintabelleを起動して、そのアドレスを開いてください。</p>\r\n"
      "</body></html>\r\n";
  out.head = AnswerHeaders(kForbidden, static_cast<int64_t>(kPage.size()), platform::Now(), "text/html");
  // kPage is copied into body, so each answer has its own copy.
  out.body = kPage;
}

std::string RedirectHeaders(std::string_view host, std::string_view filePath,
                            const std::string* cookie) {
  // Unlike the other answers this one says HTTP/1.1 and has no Content-Length; the Location uses
  // the request's own Host, so the browser returns to the name it used.
  std::string answer = "HTTP/1.1 302 Found\r\nLocation: http://";
  answer += host;
  answer += "/";
  answer += filePath;
  answer += "\r\nConnection: close\r\n";
  answer += kNoSniff;
  // Scripts cannot read the session token, and no other site's page can
  // make the browser send it.
  if (cookie != nullptr) answer += "Set-Cookie: acc=" + *cookie + "; HttpOnly; SameSite=Strict\r\n";
  answer += "\r\n";
  return answer;
}
