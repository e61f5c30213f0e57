// Request line and header lines of a whole header block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/request_info.h"

// A header block (up to and with its blank line) longer than this is
// refused unread.
inline constexpr size_t kHeaderBlockLimit = 16 * 1024;

// What the checks before the modules need of the header lines, besides
// the fields of RequestInfo.
struct RequestHead {
  RequestInfo info;
  bool malformed = false;      // a bad request line, a line that is no "name: value"
  // The path is longer than filePath holds: cut, it would name another
  // page.
  bool pathTooLong = false;
  int hostLines = 0;
  std::string host;            // whole, where info.host is cut
  int contentLengthLines = 0;
  int64_t contentLength = -1;  // -1: absent or not a plain decimal number
  bool transferEncoding = false;
  std::string origin;
  std::string fetchSite;       // Sec-Fetch-Site
};

// Parses a header block without its blank line: the request line, then
// one header per line ending in CR LF. Names match without regard to case
// and only at the start of a line; the blanks around a value are dropped.
// Where a header comes more than once, the first line gives its value.
void ParseRequestHead(std::string_view block, RequestHead& head);

// METHOD SP target SP HTTP/1.0 or HTTP/1.1, exactly: the method an HTTP
// token, the target without blanks or control bytes. Anything else is a
// malformed request.
bool IsRequestLine(std::string_view line);

// True when text holds, at or after from, a line feed without a carriage
// return before it: a header block with one is refused, so no header can
// hide behind a line end that some read and others do not.
bool HasBareLineFeed(std::string_view text, size_t from = 0);

// A Content-Length value: decimal digits only, saturating at INT64_MAX;
// -1 for anything else.
int64_t ParseContentLength(std::string_view value);

// A body is handed on as a text: up to its first CR LF or zero byte.
void EndBodyText(std::string& body);

// value without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view value);
