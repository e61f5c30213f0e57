#include "server/calendar/diary_commands.h"

#include <algorithm>

#include "server/calendar/date_params.h"
#include "server/calendar/month_diary.h"

namespace {
constexpr size_t kCommentValueSkip = 8;  // "comment="
}  // namespace

int RegistDayText(const std::string& params, ShownDate* shown) {
  std::optional<RawDate> raw = ReadRawDate(params);
  if (!raw) return 0;
  std::optional<std::time_t> time = MakeLocalTime(raw->Year(), raw->Month(), raw->Day(), 1, 1, 1);
  std::optional<CalendarDate> date = time ? LocalDateOf(*time) : std::nullopt;
  if (!date) return 0;
  if (shown != nullptr) shown->Choose(*date);
  // The form sends the text last, so it runs to the end, "&" and all.
  size_t at = params.find("comment");
  if (at == std::string::npos) return 0;
  std::string_view value = std::string_view(params).substr(std::min(params.size(), at + kCommentValueSkip));
  return SaveDayText(*time, value) ? 1 : 0;
}
