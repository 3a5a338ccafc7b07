/*
 * Converts between time_t and the GMT date text of HTTP headers, independent of the machine's time
 * zone.
 */
#include "tools/corvane-server/HttpDate.h"

#include <cstdio>
#include <cstring>

namespace corvane::server {

std::string HttpDate::Format(std::time_t seconds) {
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  // strftime's names depend on the locale; HTTP wants the English ones.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::optional<std::time_t> HttpDate::Parse(std::string_view text) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string copy(text);
  char weekday[4] = {};
  char month[4] = {};
  char zone[4] = {};
  std::tm parts{};
  int consumed = 0;
  // %n stores how much was read and does not count towards the 8. Comparing it with the length
  // turns away trailing text: "GMTx" fills zone with "GMT" but leaves one character over. The
  // widths of 3 leave room for the terminator in the 4-byte arrays.
  if (std::sscanf(copy.c_str(), "%3s, %d %3s %d %d:%d:%d %3s%n", weekday, &parts.tm_mday, month, &parts.tm_year,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, zone, &consumed) != 8 ||
      static_cast<size_t>(consumed) != copy.size() || std::strcmp(zone, "GMT") != 0 || weekday[3] != '\0' ||
      copy.size() < 4 || copy[3] != ',') {
    return std::nullopt;
  }
  // The -1 survives when no name matches. The comparison is case-sensitive, so "nov" is rejected.
  parts.tm_mon = -1;
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(month, kMonths[i]) == 0) parts.tm_mon = i;
  }
  if (parts.tm_mon < 0 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
      parts.tm_sec > 60) {
    return std::nullopt;
  }
  parts.tm_year -= 1900;
  // timegm reads the fields as UTC, where mktime would apply the local zone. A second of 60,
  // allowed above for leap seconds, carries over into the next minute.
  return timegm(&parts);
}

}  // namespace corvane::server
