/*
 * Linux clock calls: wall time in seconds and nanoseconds, a monotonic millisecond count for
 * measuring intervals, local and UTC breakdowns, and time formatting in the C locale.
 */
#include "platform/clock.h"

#include <locale.h>

namespace platform {

std::time_t Now() { return std::time(nullptr); }

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds and nanoseconds become whole milliseconds: 2 s and 5,500,000 ns give 2005.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool ToLocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

bool ToUtcTime(std::time_t t, std::tm& out) { return gmtime_r(&t, &out) != nullptr; }

std::time_t MakeLocal(std::tm& fields) { return std::mktime(&fields); }

std::string FormatTime(const char* pattern, const std::tm& fields) {
  // Made once and kept; if it cannot be made, the process locale formats instead.
  static locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  char buffer[512];
  // A result longer than 511 bytes makes strftime return 0, so the string comes back empty.
  size_t n = classic != nullptr ? strftime_l(buffer, sizeof buffer, pattern, &fields, classic)
                                : strftime(buffer, sizeof buffer, pattern, &fields);
  return std::string(buffer, n);
}

}  // namespace platform
