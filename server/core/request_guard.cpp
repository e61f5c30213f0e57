/*
 * Checks a request's Host against the loopback names and its Sec-Fetch-Site and Origin headers
 * against the host.
 */
#include "server/core/request_guard.h"

#include "server/core/request_parser.h"
#include "server/core/sjis.h"

bool IsLoopbackHost(std::string_view host) {
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host.size() < name.size() || !sjis::EqualsNoCase(host.substr(0, name.size()), name))
      continue;
    std::string_view rest = host.substr(name.size());
    if (rest.empty()) return true;
    // Only a colon and one to five digits may follow: "localhost:8080" passes, "localhost.example"
    // or "localhost:" fails.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (char c : rest.substr(1))
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

bool IsCrossSiteRequest(std::string_view headers, std::string_view host) {
  std::string fetchSite = HeaderValue(headers, "Sec-Fetch-Site: ");
  if (fetchSite == "cross-site" || fetchSite == "same-site") return true;
  std::string origin = HeaderValue(headers, "Origin: ");
  return !origin.empty() && origin != "http://" + std::string(host);
}
