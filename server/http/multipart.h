// Upload forms (multipart/form-data). Their text fields become the same
// parameter text that a plain form sends, so the modules read them as
// always; their files are kept apart, whole and unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/request_info.h"

// The boundary named by a Content-Type of multipart/form-data (type and
// parameter names without regard to case, the value quoted or not);
// nullopt for any other type and for a missing or unusable boundary.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

struct MultipartForm {
  std::string params;  // the text fields, form-encoded, in their order
  std::vector<UploadedFile> files;
};

// Parses a whole body. nullopt when it is not well formed, and when its
// closing delimiter is missing: a body cut short is never taken, so half
// a file is never stored.
std::optional<MultipartForm> ParseMultipartForm(std::string_view body, std::string_view boundary);

// Makes a received POST body the parameter text: a plain form's body up to
// its first line end or zero byte; an upload form's text fields, with its
// files moved to request.uploads. False for an upload form that is not
// well formed; body is then empty and the request carries the refusal.
bool TakePostBody(std::string& body, RequestInfo& request);
