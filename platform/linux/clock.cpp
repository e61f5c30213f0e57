#include "platform/clock.h"

#include <locale.h>

#include <cstdio>

namespace platform {

std::time_t Now() { return std::time(nullptr); }

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool ToLocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

bool ToUtcTime(std::time_t t, std::tm& out) { return gmtime_r(&t, &out) != nullptr; }

std::time_t MakeLocal(std::tm& fields) { return std::mktime(&fields); }

std::string FormatTime(const char* pattern, const std::tm& fields) {
  static locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  char buffer[512];
  size_t n = classic != nullptr ? strftime_l(buffer, sizeof buffer, pattern, &fields, classic)
                                : strftime(buffer, sizeof buffer, pattern, &fields);
  return std::string(buffer, n);
}

std::string FormatUtcDate(const std::tm& utc) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (utc.tm_wday < 0 || utc.tm_wday > 6 || utc.tm_mon < 0 || utc.tm_mon > 11) return std::string();
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d", kDays[utc.tm_wday],
                        utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour,
                        utc.tm_min, utc.tm_sec);
  return n > 0 && static_cast<size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<size_t>(n))
                                                          : std::string();
}

}  // namespace platform
