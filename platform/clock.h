// Clock, calendar conversion and time formatting in the classic "C" locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

std::time_t Now();
// Milliseconds of a clock that only moves forward, for time-outs.
int64_t MonotonicMs();
// Nanoseconds since 1970 by the wall clock, as file times are kept
// (FileFacts).
int64_t NowNs();
bool ToLocalTime(std::time_t t, std::tm& out);
bool ToUtcTime(std::time_t t, std::tm& out);
// Builds a local time from its fields, normalising out-of-range ones
// (the 32nd of January is the 1st of February). -1 when not representable.
std::time_t MakeLocal(std::tm& fields);
// strftime with the classic locale, whatever the user's locale says:
// weekday and month names stay English. Empty on failure.
std::string FormatTime(const char* pattern, const std::tm& fields);
// "Www, DD Mon YYYY HH:MM:SS" of a UTC time with the classic English
// abbreviations (the fixed date form of HTTP without its " GMT"), as
// FormatTime would give it, without consulting the time zone files on
// every call.
std::string FormatUtcDate(const std::tm& utc);

}  // namespace platform
