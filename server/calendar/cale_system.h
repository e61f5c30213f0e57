// Month calendar and day entries.
#pragma once

#include <array>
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
  // A month block as last written in one style, with everything it was
  // made from. The very same inputs make the very same bytes, which are
  // then copied instead of made again.
  struct WrittenMonth {
    bool made = false;
    int year = 0;
    int month = 0;
    int today = 0;  // YYYYMMDD, 0 when the date could not be told
    std::string pageName;
    std::string diary;  // the month file's content
    std::string html;
  };

  int Change(const std::string& params);
  int Regist(const std::string& params);

  std::array<WrittenMonth, 2> written_;
};
