// The Cale commands: "change" chooses the month to show, "edit" builds the
// day entry page, "regist" saves a day's text.
#include "server/calendar/cale_system.h"

#include <string_view>

#include "server/calendar/date_params.h"
#include "server/calendar/day_entry_page.h"
#include "server/calendar/diary_commands.h"
#include "server/core/mode_table.h"
#include "server/core/params.h"

namespace {

constexpr size_t kViewCapacity = 8;

int Edit(CaleSystem& cale, const std::string& params, RequestInfo& request) {
  return cale.WriteEditPage(params, request);
}
int Regist(CaleSystem& cale, const std::string& params, RequestInfo& request) {
  return RegistDayText(params, &cale.shownDate, request);
}
// Shows the first day of the requested month; returns 0, leaving the shown date as it was, when
// year or month is missing or MakeDate rejects them.
int Change(CaleSystem& cale, const std::string& params, RequestInfo&) {
  std::string year = GetParam(params, "year", 5, kYearCapacity);
  std::string month = GetParam(params, "month", 6, kMonthCapacity);
  if (year.empty() || month.empty()) return 0;
  std::optional<CalendarDate> date = MakeDate(LeadingNumber(year), LeadingNumber(month), 1, 1);
  if (!date) return 0;
  cale.shownDate.Choose(*date);
  return 1;
}

constexpr ModeEntry<CaleSystem> kModes[] = {{"edit", Edit}, {"regist", Regist, true}, {"change", Change}};

}  // namespace

// A request without a mode is refused with 0 before any mode is looked up.
int CaleSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  std::string mode = GetParam(params, "mode", 5, kModeCapacity);
  if (mode.empty()) return 0;
  return RunMode(kModes, mode, *this, params, request);
}

int CaleSystem::WriteEditPage(const std::string& params, RequestInfo& request) {
  std::optional<RawDate> raw = ReadRawDate(params);
  if (!raw) return 0;
  std::optional<CalendarDate> date = MakeDate(raw->Year(), raw->Month(), raw->Day(), 1);
  if (!date) return 0;
  // The shown date moves here, before the view is read, so a request whose view is missing still
  // changes it yet returns 0.
  shownDate.Choose(*date);
  std::string view = GetParam(params, "view", 5, kViewCapacity);
  if (view.empty()) return 0;
  int v = LeadingNumber(view);
  CalendarBlock block;
  // View 1 or less (0 and negatives too) gives MONTH_SHOW1, 2 gives MONTH_SHOW2; above 2, e.g.
  // "3", the block stays empty and the page carries no month calendar.
  if (v <= 2) {
    MonthStyle style = v <= 1 ? MonthStyle::MONTH_SHOW1 : MonthStyle::MONTH_SHOW2;
    block = [this, style](std::string& out, const std::string& pageName) {
      WriteMonthBlock(out, pageName, style);
    };
  }
  return WriteDayEntryPage(request, "Cale", *date, block);
}
