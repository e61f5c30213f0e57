// The answers that follow from what a command did, before the usual ones
// (the page, the redirect after a form, not found).
#pragma once

#include "platform/socket.h"
#include "server/core/request_info.h"

// Sends the error page when the command was refused or failed, and the
// redirect to the page itself after a GET command that changed stored
// data (a form post gets its redirect as always). True when an answer was
// sent; false when the usual answer follows.
bool SendCommandOutcome(platform::Socket& connection, const RequestInfo& request);

