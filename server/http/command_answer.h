// The answers that follow from what a command did, before the usual ones
// (the page, the redirect after a form, not found).
#pragma once

#include "server/core/request_info.h"
#include "server/http/outgoing.h"

// The error page when the command was refused or failed, the file the
// command handed over for saving (its bytes move into out), and the
// redirect to the page itself after a GET command that changed stored
// data (a form post gets its redirect as always). True when out holds
// that answer; false when the usual answer follows.
bool CommandOutcomeAnswer(Outgoing& out, RequestInfo& request);
