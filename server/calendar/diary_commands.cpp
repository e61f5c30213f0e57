#include "server/calendar/diary_commands.h"

#include "server/calendar/date_params.h"
#include "server/calendar/month_diary.h"
#include "server/core/command_error.h"
#include "server/core/form_field.h"
#include "server/core/params.h"

namespace {

// The reasons a day's text is not saved, shown on the error page.
constexpr char kDateRefused[] = "日付が正しくありません（1970年から3000年までの日付を指定してください）。";
constexpr char kTextMissing[] = "日記の本文が送られてきませんでした。";
constexpr char kNotWritten[] =
    "日記のファイル（QuintabelleData の年月.log）を読み書きできませんでした。"
    "ディスクの空きと書き込みの権限を確かめてください。";

}  // namespace

int RegistDayText(const std::string& params, ShownDate* shown, RequestInfo& request) {
  // The form sends the text last, so it runs to the end, "&" and all.
  std::optional<std::string_view> value = LastFormField(params, "comment");
  // The text as typed, for the error page only: a save decodes it itself.
  auto typed = [&value] { return value ? DecodeFormValue(*value) : std::string(); };
  std::optional<RawDate> raw = ReadRawDate(params);
  if (!raw) return RefuseCommand(request, kDateRefused, typed());
  std::optional<std::time_t> time = MakeLocalTime(raw->Year(), raw->Month(), raw->Day(), 1, 1, 1);
  std::optional<CalendarDate> date = time ? LocalDateOf(*time) : std::nullopt;
  if (!date) return RefuseCommand(request, kDateRefused, typed());
  if (shown != nullptr) shown->Choose(*date);
  if (!value) return RefuseCommand(request, kTextMissing);
  return SaveDayText(*time, *value) ? 1 : FailCommand(request, kNotWritten, typed());
}
