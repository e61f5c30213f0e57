// The save command shared by the month calendar and the week view.
#pragma once

#include <string>

#include "server/calendar/shown_date.h"
#include "server/core/request_info.h"

// Reads "year", "month" and "day", chooses the day in shown (when given),
// and saves the text that follows "comment=" up to the end of params.
// Returns 0 when a field or "comment" is missing, the date cannot be
// represented (refused), or the month file could not be written (failed);
// the request then carries the reason and the typed text.
int RegistDayText(const std::string& params, ShownDate* shown, RequestInfo& request);
