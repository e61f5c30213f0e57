// The page that answers a refused or failed command: what went wrong, that
// nothing was saved, the text the form carried (to copy, read-only) and a
// link back to the page the form came from.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "server/core/request_info.h"

// The page itself (Shift-JIS, declared in the page as the portal pages do).
// returnPage is the bare name of the page to go back to.
std::string ErrorPage(const CommandError& error, std::string_view returnPage);

// The whole answer: the status line of error.status, the headers and the page.
std::string ErrorAnswer(const CommandError& error, std::string_view returnPage, std::time_t now);
