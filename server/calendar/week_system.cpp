// The Week commands: "change" moves the week, "edit" builds the day entry
// page with the week view, "regist" saves a day's text.
#include "server/calendar/week_system.h"

#include <string_view>

#include "server/calendar/date_params.h"
#include "server/calendar/day_entry_page.h"
#include "server/calendar/diary_commands.h"
#include "server/core/mode_table.h"
#include "server/core/params.h"

namespace {

constexpr size_t kChangeDayCapacity = 16;
constexpr size_t kVectorCapacity = 12;
constexpr int kWeek = 7;

// Any other vector leaves the week where it is.
int StepOf(std::string_view vector) {
  if (vector == "back") return -kWeek;
  if (vector == "fwrd") return kWeek;
  return 0;
}

int Change(WeekSystem& week, const std::string& params, RequestInfo&) {
  std::optional<RawDate> raw = ReadRawDate(params, kChangeDayCapacity);
  std::string vector = GetParam(params, "vector", 7, kVectorCapacity);
  if (!raw || vector.empty()) return 0;
  int year = raw->Year();
  int month = raw->Month();
  int day = raw->Day() + StepOf(vector);
  if (!StepDate(year, month, day)) return 0;
  std::optional<CalendarDate> date = MakeDate(year, month, day);
  if (!date) return 0;
  week.shownDate.Choose(*date);
  return 1;
}

int Edit(WeekSystem& week, const std::string& params, RequestInfo& request) {
  std::optional<RawDate> raw = ReadRawDate(params);
  if (!raw) return 0;
  std::optional<CalendarDate> date = MakeDate(raw->Year(), raw->Month(), raw->Day(), 1);
  if (!date) return 0;
  week.shownDate.Choose(*date);
  CalendarBlock block = [&week](std::string& out, const std::string& pageName) {
    week.WriteWeekBlock(out, pageName);
  };
  return WriteDayEntryPage(request, "Week", *date, block);
}

// The saved day is not chosen: the page afterwards shows the current week.
int Regist(WeekSystem&, const std::string& params, RequestInfo& request) {
  return RegistDayText(params, nullptr, request);
}

constexpr ModeEntry<WeekSystem> kModes[] = {{"edit", Edit}, {"regist", Regist, true}, {"change", Change}};

}  // namespace

int WeekSystem::HandleRequest(const std::string& params, RequestInfo& request) {
  std::string mode = GetParam(params, "mode", 5, kModeCapacity);
  if (mode.empty()) return 0;
  return RunMode(kModes, mode, *this, params, request);
}
