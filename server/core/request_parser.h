// Request line, header fields and POST body start, from the request text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/request_info.h"

// Most bytes taken as the request text: the size of the one receive.
constexpr size_t kRequestTextLimit = 1024;
// Most bytes collected before a request is handled. Only the first
// kRequestTextLimit of them are parsed, but the whole header block is
// looked at by the checks, so that no header can hide beyond the limit.
constexpr size_t kHeaderBlockLimit = 8192;

// Fills request from the request text (which ends at its first zero byte).
void ParseRequest(RequestInfo& request, std::string_view text);

// Value of a header: the text after the first occurrence of name (exactly
// as written, "Host: " say) anywhere in text, up to the next CR LF.
std::string HeaderValue(std::string_view text, std::string_view name);

// The body bytes that have arrived with the request: what follows the
// first blank line, at most contentLength bytes. found is false when the
// request text (its first kRequestTextLimit bytes) holds no blank line.
std::string_view BodyInRequestText(std::string_view received, int32_t contentLength, bool& found);

// The header block: the received bytes up to the first blank line.
std::string_view HeaderBlock(std::string_view received);

// A body is handed on as a text: up to its first CR LF or zero byte.
void EndBodyText(std::string& body);
