// Seven-day week view.
#pragma once

#include <string>

#include "server/core/request_info.h"

class WeekSystem {
 public:
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteWeekBlock(std::string& out, const std::string& pageName);
};
