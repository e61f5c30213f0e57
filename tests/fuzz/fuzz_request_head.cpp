// The header block of a request: whatever its bytes, a head that the
// checks let through is one a plain reading of HTTP/1.1 agrees with (a
// well-formed request line, GET or POST, at most one Host and a loopback
// one, a POST with exactly one plain Content-Length within the limit and
// no Transfer-Encoding), and the fields read are the bytes sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "server/http/request_guard.h"
#include "server/http/request_parser.h"

namespace {

// Splits at each CR LF and keeps the piece after the last one. A block ending in CR LF therefore
// gives an empty last line, and a bare LF stays inside its line. For example, "A\r\nB" gives "A"
// and "B".
std::vector<std::string_view> Lines(std::string_view block) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = block.find("\r\n", start);
    lines.push_back(block.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 2;
  }
}

// Lowers only ASCII A to Z; every other byte stays as it is.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Accepts the three loopback names in any case, either alone or followed by a port of one to five
// digits of any value, such as "localhost:99999". The first name that matches as a prefix decides,
// so "localhost:abc" is refused.
bool IsLoopback(std::string_view host) {
  std::string lower = Lower(host);
  for (std::string name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (lower == name) return true;
    if (lower.starts_with(name + ":")) {
      std::string_view port = std::string_view(lower).substr(name.size() + 1);
      return port.size() <= 5 && AllDigits(port);
    }
  }
  return false;
}

// The values of the header lines named name (any case), in order.
std::vector<std::string_view> Values(const std::vector<std::string_view>& lines, std::string_view name) {
  std::vector<std::string_view> values;
  for (size_t i = 1; i < lines.size(); ++i) {
    size_t colon = lines[i].find(':');
    if (colon != std::string_view::npos && Lower(lines[i].substr(0, colon)) == Lower(name))
      values.push_back(Trim(lines[i].substr(colon + 1)));
  }
  return values;
}

// Runs only on heads that HeadRefusal let through. It checks them against a reading of the raw
// block made here, separate from the parser: the request line, the header names, Host, the POST
// length and Origin.
void CheckAcceptedHead(std::string_view block, const RequestHead& head) {
  FUZZ_CHECK(block.find('\0') == std::string_view::npos, block);
  std::vector<std::string_view> lines = Lines(block);
  std::string_view requestLine = lines[0];
  size_t first = requestLine.find(' ');
  // With no first blank, npos carries into second and the next check fails. A third blank ends up
  // inside version and fails the version check.
  size_t second = first == std::string_view::npos ? first : requestLine.find(' ', first + 1);
  FUZZ_CHECK(second != std::string_view::npos, block);
  std::string_view method = requestLine.substr(0, first);
  std::string_view target = requestLine.substr(first + 1, second - first - 1);
  std::string_view version = requestLine.substr(second + 1);
  FUZZ_CHECK(method == "GET" || method == "POST", block);
  FUZZ_CHECK(version == "HTTP/1.0" || version == "HTTP/1.1", block);
  FUZZ_CHECK(!target.empty(), block);
  for (char c : target) FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != 0x7F, block);
  FUZZ_CHECK(head.info.method == method, block);
  // The parser keeps at most capacity minus one bytes of the target. filePath is that target
  // without its first byte, cut at the first "?" and then to its own capacity, so "/a.html?x=1"
  // gives "a.html".
  FUZZ_CHECK(head.info.target == target.substr(0, RequestInfo::kTargetCapacity - 1), block);
  std::string_view path = std::string_view(head.info.target).substr(1);
  FUZZ_CHECK(head.info.filePath == path.substr(0, path.find('?')).substr(0, RequestInfo::kFilePathCapacity - 1),
             block);

  for (size_t i = 1; i < lines.size(); ++i) {
    size_t colon = lines[i].find(':');
    FUZZ_CHECK(colon != std::string_view::npos && colon > 0, block);
    for (char c : lines[i].substr(0, colon)) FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != 0x7F, block);
  }
  std::vector<std::string_view> hosts = Values(lines, "Host");
  FUZZ_CHECK(hosts.size() <= 1, block);
  if (!hosts.empty()) {
    FUZZ_CHECK(IsLoopback(hosts[0]), block);
    FUZZ_CHECK(head.host == hosts[0], block);
  }
  if (method == "POST") {
    std::vector<std::string_view> lengths = Values(lines, "Content-Length");
    FUZZ_CHECK(lengths.size() == 1 && AllDigits(lengths[0]), block);
    FUZZ_CHECK(Values(lines, "Transfer-Encoding").empty(), block);
    std::string_view digits = lengths[0];
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    FUZZ_CHECK(digits.size() <= 8 && std::stoll(std::string(digits)) == head.contentLength, block);
    FUZZ_CHECK(head.contentLength <= kMaxPostBody, block);
  }
  // The first Origin that is not empty counts.
  std::string_view origin;
  // Empty Origin values are passed over; if every value is empty, the expected origin stays empty.
  for (std::string_view value : Values(lines, "Origin"))
    if (origin.empty()) origin = value;
  FUZZ_CHECK(head.origin == origin, block);
}

// Content-Length: digits only, saturating; -1 for anything else.
void CheckContentLength(std::string_view value) {
  int64_t n = ParseContentLength(value);
  if (!AllDigits(value)) {
    FUZZ_CHECK(n == -1, value);
    return;
  }
  // Builds the exact value in 128 bits and holds it at INT64_MAX + 1 once it goes past, so any
  // number of digits stays in range. That value then maps to INT64_MAX, which is the saturated
  // result; for example, "9223372036854775808" gives INT64_MAX.
  unsigned __int128 exact = 0;
  for (char c : value) {
    exact = exact * 10 + static_cast<unsigned>(c - '0');
    if (exact > INT64_MAX) exact = static_cast<unsigned __int128>(INT64_MAX) + 1;
  }
  FUZZ_CHECK(n == (exact > INT64_MAX ? INT64_MAX : static_cast<int64_t>(exact)), value);
}

// HasBareLineFeed must report an LF at the very start of the text or after any byte other than CR.
void CheckLineEnds(std::string_view text) {
  bool bare = false;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bare = true;
  FUZZ_CHECK(HasBareLineFeed(text) == bare, text);

  // Together these checks hold EndBodyText to ending the text just before its first NUL or CR LF,
  // or leaving it whole when it has neither.
  std::string body(text);
  EndBodyText(body);
  FUZZ_CHECK(text.starts_with(body), text);
  FUZZ_CHECK(body.find('\0') == std::string::npos && body.find("\r\n") == std::string::npos, text);
  std::string_view after = text.substr(body.size());
  FUZZ_CHECK(after.empty() || after[0] == '\0' || after.starts_with("\r\n"), text);
}

}  // namespace

// Blocks over kHeaderBlockLimit return -1, which libFuzzer takes as an input not to add to the
// corpus. The Content-Length check reads the first 24 bytes, enough for values longer than the 19
// digits of INT64_MAX.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view block(reinterpret_cast<const char*>(data), size);
  if (block.size() > kHeaderBlockLimit) return -1;
  RequestHead head;
  ParseRequestHead(block, head);
  if (HeadRefusal(head) == nullptr) CheckAcceptedHead(block, head);
  CheckContentLength(block.substr(0, 24));
  CheckLineEnds(block);
  return 0;
}
