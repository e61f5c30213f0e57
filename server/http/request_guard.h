// Checks that keep other sites and other hosts' names away from the
// modules: a server that browsers can reach must not be driven by a page
// from elsewhere (cross-site requests, DNS rebinding).
#pragma once

#include <string_view>

#include "server/http/request_parser.h"

// Form posts above this size are refused unread.
inline constexpr int64_t kMaxPostBody = 16 * 1024 * 1024;

// 127.0.0.1, localhost or [::1], each with or without ":" and a port.
bool IsLoopbackHost(std::string_view host);

// The status a request is refused with as soon as its header block is
// there, before any body is read or any module runs; nullptr when the
// request may go on.
const char* HeadRefusal(const RequestHead& head);

// True when a request that carries the parameter system came from another
// site: its Sec-Fetch-Site says so, or its Origin is not http:// + host.
bool IsCrossSiteRequest(std::string_view origin, std::string_view fetchSite, std::string_view host);
