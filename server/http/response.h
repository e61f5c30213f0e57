// The answers the server sends. Every answer ends the connection; each is
// built into an Outgoing, which the accept loop sends.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "server/http/outgoing.h"

// Content type by the extension of a file name without folder (the text
// after its last "."; a name without "." is its own extension), compared
// exactly; unknown extensions are "text/plain".
const char* ContentTypeFor(std::string_view fileName);
// An icon's type by its extension in any case; a name that is no image's
// gets "application/octet-stream", never a type a browser runs.
const char* IconContentType(std::string_view fileName);

// The header block of an answer whose body is length bytes; status is
// the status line after "HTTP/1.0 ", such as "200 OK".
std::string AnswerHeaders(std::string_view status, int64_t length, std::time_t now,
                          std::string_view contentType);
// The header block of a 200 answer.
std::string OkHeaders(int64_t length, std::time_t now, std::string_view contentType);
// "Date: ..." line in the fixed date form of HTTP; empty when it cannot be made.
std::string DateHeader(std::time_t now);

// The 200 answer with the file's bytes; the file is at its start.
void FileAnswer(Outgoing& out, platform::File file, std::string_view fileName);
// The same for an icon, with its image type (IconContentType).
void IconAnswer(Outgoing& out, platform::File file, std::string_view fileName);
// The answer with a page held in memory, 200 unless status says otherwise.
void PageAnswer(Outgoing& out, std::string page, std::string_view fileName, std::string_view status = "200 OK");

// Status line, content type, blank line, then the status as the body.
void StatusAnswer(Outgoing& out, std::string_view status);
inline constexpr char kBadRequest[] = "400 Bad Request";
inline constexpr char kForbidden[] = "403 Forbidden";
inline constexpr char kNotFound[] = "404 Not Found";
inline constexpr char kLengthRequired[] = "411 Length Required";
inline constexpr char kPayloadTooLarge[] = "413 Payload Too Large";
inline constexpr char kUriTooLong[] = "414 URI Too Long";
inline constexpr char kHeaderFieldsTooLarge[] = "431 Request Header Fields Too Large";
inline constexpr char kNotImplemented[] = "501 Not Implemented";

void NoContentAnswer(Outgoing& out);
// 403 with a short page saying that this server belongs to another user
// of the machine.
void OtherUserAnswer(Outgoing& out);
// Sent with every answer: a browser takes the content type as given and
// never guesses script or markup into a file.
inline constexpr char kNoSniff[] = "X-Content-Type-Options: nosniff\r\n";
// The redirect after a handled form; cookie is sent when not null.
std::string RedirectHeaders(std::string_view host, std::string_view filePath,
                            const std::string* cookie);
