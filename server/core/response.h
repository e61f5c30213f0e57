// The answers the server sends. Every answer ends the connection.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/socket.h"

// Content type by the extension of a file name without folder (the text
// after its last "."; a name without "." is its own extension), compared
// exactly; unknown extensions are "text/plain".
const char* ContentTypeFor(std::string_view fileName);

// The header block of a 200 answer.
std::string OkHeaders(int64_t length, std::time_t now, std::string_view contentType);
// "Date: ..." line in UTC with English names; empty when it cannot be made.
std::string DateHeader(std::time_t now);

bool SendText(platform::Socket& socket, std::string_view text);
// The 200 answer with the file's bytes; the file is at its start.
void SendFile(platform::Socket& socket, platform::File& file, std::string_view fileName);
// The 200 answer with a page held in memory.
void SendPage(platform::Socket& socket, std::string_view page, std::string_view fileName);

// Status line, content type, blank line, then the status as the body.
void SendStatus(platform::Socket& socket, std::string_view status);
inline constexpr char kNotFound[] = "404 Not Found";
inline constexpr char kForbidden[] = "403 Forbidden";
inline constexpr char kNotImplemented[] = "501 Not Implemented";

void SendNoContent(platform::Socket& socket);
// The redirect after a handled form; cookie is sent when not empty.
std::string RedirectHeaders(std::string_view host, std::string_view filePath,
                            const std::string* cookie);
