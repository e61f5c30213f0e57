// Month calendar and day entries.
#pragma once

#include <string>

#include "server/core/request_info.h"

enum class MonthStyle { MONTH_SHOW1, MONTH_SHOW2 };

class CaleSystem {
 public:
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteMonthBlock(std::string& out, const std::string& pageName, MonthStyle style);
};
