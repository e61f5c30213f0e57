/*
 * Decides from the parsed header block alone whether a request is refused. HeadRefusal checks
 * syntax, Host, path length, method and body length in that order and returns the first status
 * that applies. IsLoopbackHost backs the Host check, and IsCrossSiteRequest weighs Origin and
 * Sec-Fetch-Site against the Host.
 */
#include "server/http/request_guard.h"

#include "server/core/sjis.h"
#include "server/http/response.h"

bool IsLoopbackHost(std::string_view host) {
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host.size() < name.size() || !sjis::EqualsNoCase(host.substr(0, name.size()), name))
      continue;
    std::string_view rest = host.substr(name.size());
    if (rest.empty()) return true;
    // Only ":" and one to five digits may follow: "localhost:8080" passes, while "localhost:" and
    // "localhost.example" return false without trying another name.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (char c : rest.substr(1))
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

const char* HeadRefusal(const RequestHead& head) {
  if (head.malformed) return kBadRequest;
  // A request may come without a Host (HTTP/1.0), but never with two or
  // with another machine's name.
  if (head.hostLines > 1 || (head.hostLines == 1 && !IsLoopbackHost(head.host))) return kForbidden;
  if (head.pathTooLong) return kUriTooLong;
  bool isGet = head.info.method == "GET";
  bool isPost = head.info.method == "POST";
  if (!isGet && !isPost) return kNotImplemented;
  if (!isPost) return nullptr;
  // Only a body of announced length can be read whole.
  if (head.transferEncoding || head.contentLengthLines != 1 || head.contentLength < 0)
    return kLengthRequired;
  if (head.contentLength > kMaxPostBody) return kPayloadTooLarge;
  return nullptr;
}

bool IsCrossSiteRequest(std::string_view origin, std::string_view fetchSite, std::string_view host) {
  // "same-origin" and "none" fall through to the Origin test, and a request without Origin passes
  // it.
  if (sjis::EqualsNoCase(fetchSite, "cross-site") || sjis::EqualsNoCase(fetchSite, "same-site"))
    return true;
  return !origin.empty() && origin != "http://" + std::string(host);
}
