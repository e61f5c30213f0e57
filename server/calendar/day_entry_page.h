// The day entry page shared by the month calendar and the week view: the
// head of the requested page, a calendar block, and a form holding the
// day's text, generated in memory as the request's answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/calendar/local_date.h"
#include "server/core/request_info.h"

// Writes a calendar block for the page named pageName; empty for none.
using CalendarBlock = std::function<void(std::string& out, const std::string& pageName)>;

// Builds the page for date, posting back to the requested page with the
// given system name, and points the request at it. Returns 0 when the
// requested page cannot be read or has no body start tag (the box
// "ファイルをオープンできません" is shown when it cannot be opened); the
// request is then left as it was.
int WriteDayEntryPage(RequestInfo& request, std::string_view system, const CalendarDate& date,
                      const CalendarBlock& block);
