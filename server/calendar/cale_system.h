// Month calendar and day entries.
#pragma once

#include <optional>
#include <string>

#include "server/calendar/shown_date.h"
#include "server/core/request_info.h"

enum class MonthStyle { MONTH_SHOW1, MONTH_SHOW2 };

// Where the days of a month fall in a calendar whose weeks begin on Sunday.
struct MonthLayout {
  int firstColumn = 1;  // 1 (Sunday) to 7 (Saturday)
  int lastDay = 31;
};
// Empty when the month cannot be represented.
std::optional<MonthLayout> LayoutOf(int year, int month);

class CaleSystem {
 public:
  int HandleRequest(const std::string& params, RequestInfo& request);
  void WriteMonthBlock(std::string& out, const std::string& pageName, MonthStyle style);
  int WriteEditPage(const std::string& params, RequestInfo& request);

  ShownDate shownDate;

 private:
  int Change(const std::string& params);
  int Regist(const std::string& params);
};
