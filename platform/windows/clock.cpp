/*
 * Converts between Unix seconds and calendar fields by turning seconds into 100 ns ticks since
 * 1601 and handing them to the system's file-time and time-zone conversions, then copying the
 * resulting SYSTEMTIME into a std::tm. MakeLocal runs the same path backwards and refills the
 * fields from the time it finds. FormatTime writes such fields with fixed English names. Now,
 * NowNs and MonotonicMs read the wall clock in seconds and nanoseconds and an uptime counter in
 * milliseconds.
 */
#include "platform/clock.h"

#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochOffset = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // end of the shifted year. Trace for 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080,
  // and 4*146097+135080-719468 gives 0.
  year -= month <= 2;
  // Floors the division for negative years, so that yoe stays in 0..399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DayOfYear(const SYSTEMTIME& st) {
  // Zero-based, as tm_yday expects: 2024-03-01 gives 60 in that leap year.
  return static_cast<int>(DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(st.wYear, 1, 1));
}

void FieldsOf(const SYSTEMTIME& st, std::tm& out) {
  out = {};
  out.tm_year = st.wYear - 1900;
  out.tm_mon = st.wMonth - 1;
  out.tm_mday = st.wDay;
  out.tm_hour = st.wHour;
  out.tm_min = st.wMinute;
  out.tm_sec = st.wSecond;
  out.tm_wday = st.wDayOfWeek;
  out.tm_yday = DayOfYear(st);
  // Always 0, even for local fields, since SYSTEMTIME carries no daylight flag.
  out.tm_isdst = 0;
}

bool SystemTimeOf(std::time_t t, SYSTEMTIME& out) {
  int64_t ticks = static_cast<int64_t>(t) * kTicksPerSecond + kEpochOffset;
  // Refuses times before 1601, which a FILETIME cannot hold. For example, t = 0 gives exactly
  // kEpochOffset ticks.
  if (ticks < 0) return false;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return FileTimeToSystemTime(&ft, &out) != 0;
}

std::time_t TimeOf(const SYSTEMTIME& st) {
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return -1;
  int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<std::time_t>((ticks - kEpochOffset) / kTicksPerSecond);
}

}  // namespace

std::time_t Now() { return std::time(nullptr); }

int64_t NowNs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  // Each tick is 100 ns, so the tick count times 100 gives nanoseconds since 1970.
  return (ticks - kEpochOffset) * 100;
}

// Milliseconds since the system started; setting the wall clock does not move this value.
int64_t MonotonicMs() { return static_cast<int64_t>(GetTickCount64()); }

// The conversions go through the system's time zone functions rather than
// the C library's, which refuse times before 1970 in UTC: the first hours
// of 1970-01-01 in a zone east of UTC are such a time.
bool ToLocalTime(std::time_t t, std::tm& out) {
  SYSTEMTIME utc, local;
  if (!SystemTimeOf(t, utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  FieldsOf(local, out);
  return true;
}

bool ToUtcTime(std::time_t t, std::tm& out) {
  SYSTEMTIME utc;
  if (!SystemTimeOf(t, utc)) return false;
  FieldsOf(utc, out);
  return true;
}

std::time_t MakeLocal(std::tm& fields) {
  // Out-of-range fields are carried into the next larger one first.
  int64_t month = static_cast<int64_t>(fields.tm_year) * 12 + fields.tm_mon;
  // Floors the month count so that monthOfYear stays in 0..11. For example, tm_year 124 with
  // tm_mon -1 gives month 1487, year 123 and monthOfYear 11, which is December 2023.
  int64_t year = (month >= 0 ? month : month - 11) / 12;
  int monthOfYear = static_cast<int>(month - year * 12);
  // Starts from day 1 of the month and adds tm_mday - 1, so tm_mday 0 lands on the last day of the
  // previous month and days past the month's end run on into the next.
  int64_t days = DaysFromCivil(year + 1900, monthOfYear + 1, 1) + fields.tm_mday - 1;
  int64_t seconds = days * 86400 + static_cast<int64_t>(fields.tm_hour) * 3600 +
                    static_cast<int64_t>(fields.tm_min) * 60 + fields.tm_sec;
  // That count read as UTC gives the normalised local fields.
  SYSTEMTIME local, utc;
  if (!SystemTimeOf(static_cast<std::time_t>(seconds), local) ||
      !TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc))
    return -1;
  std::time_t t = TimeOf(utc);
  // Overwrites the caller's fields with the normalised values, tm_wday and tm_yday included.
  if (t == -1 || !ToLocalTime(t, fields)) return -1;
  return t;
}

namespace {

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kFullDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kFullMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};

void AppendNumber(std::string& out, int value, int width) {
  char buffer[16];
  // Pads with zeros to the given width, so %Y of year 5 gives "0005".
  int n = std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  if (n > 0) out.append(buffer, static_cast<size_t>(n));
}

const char* NameOf(const char* const* names, int index, int count) {
  return index >= 0 && index < count ? names[index] : "?";
}

}  // namespace

// The C library's strftime here follows the user's locale and lacks some
// conversions: the classic forms are written directly. Bytes other than
// the conversions (Shift-JIS text among them) are copied as they stand.
std::string FormatTime(const char* pattern, const std::tm& fields) {
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // A '%' at the very end of the pattern is copied as it stands.
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'Y': AppendNumber(out, fields.tm_year + 1900, 4); break;
      // The second modulo keeps years before 1900 in 0..99.
      case 'y': AppendNumber(out, ((fields.tm_year % 100) + 100) % 100, 2); break;
      case 'm': AppendNumber(out, fields.tm_mon + 1, 2); break;
      case 'd': AppendNumber(out, fields.tm_mday, 2); break;
      case 'e': {
        if (fields.tm_mday < 10) out += ' ';
        AppendNumber(out, fields.tm_mday, 1);
        break;
      }
      case 'H': AppendNumber(out, fields.tm_hour, 2); break;
      // Maps hour 0 to 12 and hour 13 to 1.
      case 'I': AppendNumber(out, (fields.tm_hour + 11) % 12 + 1, 2); break;
      case 'M': AppendNumber(out, fields.tm_min, 2); break;
      case 'S': AppendNumber(out, fields.tm_sec, 2); break;
      case 'j': AppendNumber(out, fields.tm_yday + 1, 3); break;
      case 'p': out += fields.tm_hour < 12 ? "AM" : "PM"; break;
      case 'a': out += NameOf(kDays, fields.tm_wday, 7); break;
      case 'A': out += NameOf(kFullDays, fields.tm_wday, 7); break;
      case 'b': out += NameOf(kMonths, fields.tm_mon, 12); break;
      case 'B': out += NameOf(kFullMonths, fields.tm_mon, 12); break;
      case '%': out += '%'; break;
      // An unknown conversion is written back with its '%'.
      default:
        out += '%';
        out += *p;
    }
  }
  return out;
}

}  // namespace platform
