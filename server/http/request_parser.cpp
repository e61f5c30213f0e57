/*
 * Turns a raw header block into a RequestHead. ParseRequestHead splits the request line into
 * method, target and version and takes the file path from the target. It then hands each following
 * CR LF line to ParseHeaderLine, which dispatches known names through kKnownHeaders to a Take
 * function. Fields copied into RequestInfo are cut to their capacities, while RequestHead keeps
 * whole copies of what the checks compare. Syntax problems only set malformed, so the fields are
 * still filled as far as they go.
 */
#include "server/http/request_parser.h"

#include <climits>

#include "server/core/sjis.h"

// Keeps one byte fewer than capacity: capacity 8 keeps at most 7 bytes, and capacity 0 keeps
// nothing.
std::string CutToCapacity(std::string_view value, size_t capacity) {
  return std::string(value.substr(0, capacity == 0 ? 0 : capacity - 1));
}

void RequestInfo::SetFilePath(std::string_view path) {
  filePath = CutToCapacity(path, kFilePathCapacity);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The next white-space separated word from pos on.
std::string_view NextWord(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  size_t start = pos;
  while (pos < text.size() && !IsSpace(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// A method is an HTTP token: letters, digits and a few marks.
bool IsMethodChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A target holds no blank and no control byte.
bool IsTargetChar(char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; }

// A field name is a non-empty run of visible characters other than ":".
bool IsFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

void TakeHost(RequestHead& head, std::string_view value) {
  // hostLines counts every Host line so HeadRefusal can refuse a second one, but only the first
  // line sets the values.
  if (head.hostLines++ > 0) return;
  head.host = std::string(value);
  head.info.host = CutToCapacity(value, RequestInfo::kHostCapacity);
}

void TakeContentLength(RequestHead& head, std::string_view value) {
  if (head.contentLengthLines++ > 0) return;
  head.contentLength = ParseContentLength(value);
  // An absent or invalid length (-1) becomes 0 in info, and 5000000000 becomes INT32_MAX;
  // head.contentLength keeps the full value for the checks.
  int64_t n = head.contentLength < 0 ? 0 : head.contentLength;
  head.info.contentLength = static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n);
}

// Kept whole: the browser sends the cookies of every program on this
// machine's name in one line, and the session cookie may come last.
void TakeCookie(RequestHead& head, std::string_view value) {
  if (head.info.cookie.empty()) head.info.cookie = std::string(value);
}

void TakeContentType(RequestHead& head, std::string_view value) {
  if (head.info.contentType.empty())
    head.info.contentType = CutToCapacity(value, RequestInfo::kContentTypeCapacity);
}

// Only presence matters: any value, even an empty one, makes HeadRefusal refuse the post.
void TakeTransferEncoding(RequestHead& head, std::string_view) { head.transferEncoding = true; }

void TakeOrigin(RequestHead& head, std::string_view value) {
  if (head.origin.empty()) head.origin = std::string(value);
}

void TakeFetchSite(RequestHead& head, std::string_view value) {
  if (head.fetchSite.empty()) head.fetchSite = std::string(value);
}

struct KnownHeader {
  std::string_view name;
  void (*take)(RequestHead& head, std::string_view value);
};

// Headers not listed here are accepted and ignored; the first case-blind match wins.
constexpr KnownHeader kKnownHeaders[] = {
    {"Host", TakeHost},
    {"Content-Length", TakeContentLength},
    {"Cookie", TakeCookie},
    {"Content-Type", TakeContentType},
    {"Transfer-Encoding", TakeTransferEncoding},
    {"Origin", TakeOrigin},
    {"Sec-Fetch-Site", TakeFetchSite},
};

void ParseHeaderLine(std::string_view line, RequestHead& head) {
  size_t colon = line.find(':');
  // A line starting with a blank would continue the one before it; no
  // browser sends that, and a header must not hide in it.
  if (colon == std::string_view::npos || !IsFieldName(line.substr(0, colon))) {
    head.malformed = true;
    return;
  }
  std::string_view name = line.substr(0, colon);
  for (const KnownHeader& known : kKnownHeaders) {
    if (sjis::EqualsNoCase(name, known.name)) {
      // The value is everything after the first colon without surrounding blanks: "Host:  a:80 "
      // gives "a:80".
      known.take(head, TrimBlanks(line.substr(colon + 1)));
      return;
    }
  }
}

}  // namespace

bool IsRequestLine(std::string_view line) {
  size_t methodEnd = line.find(' ');
  // A space at index 0 means an empty method.
  if (methodEnd == 0 || methodEnd == std::string_view::npos) return false;
  for (char c : line.substr(0, methodEnd))
    if (!IsMethodChar(c)) return false;
  size_t targetEnd = line.find(' ', methodEnd + 1);
  // Two spaces in a row leave the target empty; a further space ends up in the version, which then
  // fails the exact comparison.
  if (targetEnd == std::string_view::npos || targetEnd == methodEnd + 1) return false;
  for (char c : line.substr(methodEnd + 1, targetEnd - methodEnd - 1))
    if (!IsTargetChar(c)) return false;
  std::string_view version = line.substr(targetEnd + 1);
  return version == "HTTP/1.0" || version == "HTTP/1.1";
}

bool HasBareLineFeed(std::string_view text, size_t from) {
  // A line feed at index 0 has nothing before it and counts as bare.
  for (size_t i = text.find('\n', from); i != std::string_view::npos; i = text.find('\n', i + 1))
    if (i == 0 || text[i - 1] != '\r') return true;
  return false;
}

int64_t ParseContentLength(std::string_view value) {
  if (value.empty()) return -1;
  int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return -1;
    // Past (INT64_MAX - 9) / 10, one more digit could overflow, so n pins at INT64_MAX and stays
    // there for any further digits.
    n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + (c - '0');
  }
  return n;
}

void ParseRequestHead(std::string_view block, RequestHead& head) {
  // A zero byte marks the request malformed, but parsing goes on.
  if (block.find('\0') != std::string_view::npos) head.malformed = true;
  // With no CR LF the whole block is the request line and no header line follows.
  size_t lineEnd = block.find("\r\n");
  std::string_view requestLine = block.substr(0, lineEnd);
  if (!IsRequestLine(requestLine)) head.malformed = true;
  size_t pos = 0;
  RequestInfo& request = head.info;
  // NextWord splits on any white space, so a malformed line still yields what fields it can.
  request.method = CutToCapacity(NextWord(requestLine, pos), RequestInfo::kMethodCapacity);
  std::string_view target = NextWord(requestLine, pos);
  request.target = CutToCapacity(target, RequestInfo::kTargetCapacity);
  request.version = CutToCapacity(NextWord(requestLine, pos), RequestInfo::kVersionCapacity);

  std::string_view path = target;
  // Drops the first character, the "/" of a well-formed target, then the query: "/sub/a.html?x=1"
  // gives "sub/a.html".
  if (!path.empty()) path.remove_prefix(1);
  path = path.substr(0, path.find('?'));
  // Measured before SetFilePath cuts it, since a path of kFilePathCapacity bytes or more would
  // lose its end.
  head.pathTooLong = path.size() >= RequestInfo::kFilePathCapacity;
  request.SetFilePath(path);

  while (lineEnd != std::string_view::npos) {
    // start steps over the CR LF; the last line runs to the end of the block.
    size_t start = lineEnd + 2;
    lineEnd = block.find("\r\n", start);
    ParseHeaderLine(block.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start),
                    head);
  }
}

std::string_view TrimBlanks(std::string_view value) {
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  return value;
}

// Cuts at the first zero byte, then at the first CR LF in what is left: "a=1\r\nb\0c" gives "a=1".
void EndBodyText(std::string& body) {
  size_t nul = body.find('\0');
  if (nul != std::string::npos) body.resize(nul);
  size_t crlf = body.find("\r\n");
  if (crlf != std::string::npos) body.resize(crlf);
}
