/*
 * Splits the request text into the request line's three words and a few header values, each cut to
 * its field's capacity, and locates the body after the first blank line. ParseRequest relies on
 * HeaderValue and the private word and number readers; BodyInRequestText, HeaderBlock and
 * EndBodyText work on the received bytes separately.
 */
#include "server/core/request_parser.h"

#include <climits>

std::string CutToCapacity(std::string_view value, size_t capacity) {
  // Capacity 0 gives an empty text rather than wrapping capacity - 1 to the largest size.
  return std::string(value.substr(0, capacity == 0 ? 0 : capacity - 1));
}

void RequestInfo::SetFilePath(std::string_view path) {
  filePath = CutToCapacity(path, kFilePathCapacity);
}

namespace {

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

// Leading blanks, an optional sign, then digits; saturates at the int32 range.
int32_t ParseDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    // Capping at INT32_MAX + 1 keeps n from overflowing however many digits follow, and lets
    // "-2147483648" reach INT32_MIN while a positive value that large ends at INT32_MAX.
    if (n > static_cast<long long>(INT32_MAX) + 1) n = static_cast<long long>(INT32_MAX) + 1;
  }
  if (negative) return static_cast<int32_t>(-n < INT32_MIN ? INT32_MIN : -n);
  return static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n);
}

}  // namespace

std::string HeaderValue(std::string_view text, std::string_view name) {
  // The search is case-sensitive and finds the name anywhere, inside another header's value too.
  size_t at = text.find(name);
  if (at == std::string_view::npos) return std::string();
  std::string_view rest = text.substr(at + name.size());
  return std::string(rest.substr(0, rest.find("\r\n")));
}

void ParseRequest(RequestInfo& request, std::string_view text) {
  // Nothing after a zero byte is parsed, header values included.
  text = text.substr(0, text.find('\0'));
  size_t pos = 0;
  request.method = CutToCapacity(NextWord(text, pos), RequestInfo::kMethodCapacity);
  request.target = CutToCapacity(NextWord(text, pos), RequestInfo::kTargetCapacity);
  request.version = CutToCapacity(NextWord(text, pos), RequestInfo::kVersionCapacity);

  std::string_view path = request.target;
  // Drops the first byte (the "/") and then the query: target "/dir/a.htm?x=1" gives filePath
  // "dir/a.htm".
  if (!path.empty()) path.remove_prefix(1);
  request.SetFilePath(path.substr(0, path.find('?')));

  request.host = CutToCapacity(HeaderValue(text, "Host: "), RequestInfo::kHostCapacity);
  request.contentLength = ParseDecimal(HeaderValue(text, "Content-Length: "));
  request.cookie = CutToCapacity(HeaderValue(text, "Cookie: "), RequestInfo::kCookieCapacity);
  request.contentType = CutToCapacity(HeaderValue(text, "Content-Type: "), RequestInfo::kContentTypeCapacity);
}

std::string_view BodyInRequestText(std::string_view received, int32_t contentLength, bool& found) {
  size_t blank = received.find("\r\n\r\n");
  found = blank != std::string_view::npos && blank + 4 <= kRequestTextLimit;
  if (!found || contentLength <= 0) return std::string_view();
  // substr stops at the received bytes, so a body only partly arrived comes back shorter than
  // contentLength.
  return received.substr(blank + 4, static_cast<size_t>(contentLength));
}

std::string_view HeaderBlock(std::string_view received) {
  return received.substr(0, received.find("\r\n\r\n"));
}

void EndBodyText(std::string& body) {
  body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
  size_t crlf = body.find("\r\n");
  if (crlf != std::string::npos) body.resize(crlf);
}
