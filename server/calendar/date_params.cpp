/*
 * Reads a request's year, month and day fields as raw texts and turns each text's leading number
 * into an int held near a fixed limit, so the date arithmetic after it stays in range.
 */
#include "server/calendar/date_params.h"

#include "server/core/params.h"

namespace {
// Far beyond any date the diary can hold, far below the limits of int.
constexpr long long kNumberLimit = 100000000;
}  // namespace

int LeadingNumber(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (number < kNumberLimit) number = number * 10 + (value[i] - '0');
  // Digits stop being added once the limit is reached, so the last step can overshoot:
  // "123456789012" stops at 123456789 and is clamped here to 100000000.
  if (number > kNumberLimit) number = kNumberLimit;
  return static_cast<int>(negative ? -number : number);
}

std::optional<RawDate> ReadRawDate(std::string_view params, size_t dayCapacity) {
  RawDate raw;
  raw.year = GetParam(params, "year", 5, kYearCapacity);
  raw.month = GetParam(params, "month", 6, kMonthCapacity);
  raw.day = GetParam(params, "day", 4, dayCapacity);
  // A field that is present but empty counts as missing, so the caller never sees a date with a
  // hole in it.
  if (raw.year.empty() || raw.month.empty() || raw.day.empty()) return std::nullopt;
  return raw;
}
