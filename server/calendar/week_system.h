// Seven-day week view and its commands.
#pragma once

#include <optional>
#include <string>

#include "server/calendar/shown_date.h"
#include "server/core/request_info.h"

// Brings year, month and day to a real date, taking at most one month's
// step for a day above 31 or below 1, and returns the week view's label of
// that date: "yy/mm/dd</a>" and the weekday, red on Sunday and blue on
// Saturday. Empty, with the numbers unchanged, when the date cannot be
// represented.
std::optional<std::string> StepDate(int& year, int& month, int& day);

class WeekSystem {
 public:
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteWeekBlock(std::string& out, const std::string& pageName);

  ShownDate shownDate;
};
