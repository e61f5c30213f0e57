// The date fields of the Cale and Week commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The number a value starts with: leading blanks skipped, an optional
// sign, then decimal digits; 0 when there are none. Held within a
// magnitude that later day arithmetic cannot overflow.
int LeadingNumber(std::string_view value);

// "year", "month" and "day" as raw texts, each cut to its buffer size.
struct RawDate {
  std::string year;
  std::string month;
  std::string day;
  int Year() const { return LeadingNumber(year); }
  int Month() const { return LeadingNumber(month); }
  int Day() const { return LeadingNumber(day); }
};

inline constexpr size_t kYearCapacity = 8;
inline constexpr size_t kMonthCapacity = 8;
inline constexpr size_t kDayCapacity = 4;
inline constexpr size_t kModeCapacity = 16;

// Empty when any of the three is missing or empty.
std::optional<RawDate> ReadRawDate(std::string_view params, size_t dayCapacity = kDayCapacity);
