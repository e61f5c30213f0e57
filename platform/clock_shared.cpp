// Formatting that needs neither the time zone nor the locale.
#include "platform/clock.h"

#include <cstdio>

namespace platform {

// Builds the HTTP-style date by hand from the fields, with fixed English day and month
// abbreviations, so neither the locale nor the time zone is looked at.
std::string FormatUtcDate(const std::tm& utc) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A weekday or month out of range would index past the tables, so such fields give an empty
  // string.
  if (utc.tm_wday < 0 || utc.tm_wday > 6 || utc.tm_mon < 0 || utc.tm_mon > 11) return std::string();
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d", kDays[utc.tm_wday],
                        utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour,
                        utc.tm_min, utc.tm_sec);
  // A negative or truncated snprintf result also gives an empty string.
  return n > 0 && static_cast<size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<size_t>(n))
                                                          : std::string();
}

}  // namespace platform
