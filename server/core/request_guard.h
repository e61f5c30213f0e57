// Checks that keep other sites and other hosts' names away from the
// modules: a server that browsers can reach must not be driven by a page
// from elsewhere (cross-site requests, DNS rebinding).
#pragma once

#include <string_view>

// 127.0.0.1, localhost or [::1], each with or without ":" and a port.
bool IsLoopbackHost(std::string_view host);

// True when a request that carries the parameter system came from another
// site: its Sec-Fetch-Site says so, or its Origin is not http:// + host.
bool IsCrossSiteRequest(std::string_view headers, std::string_view host);
