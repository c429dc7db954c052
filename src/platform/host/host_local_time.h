// Local time for the host's file dates, read from the time zone files (TZif) and TZ rules
// directly. The C library's localtime brings its whole time zone and scanf machinery into
// the static viewer image (some 140 KB); these rules are all that a file's date needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// Seconds east of UTC at UTC time t where the C library's localtime would take its zone: TZ
// when set (":" first or not; "" is UTC; an absolute path, a name under TZDIR or
// /usr/share/zoneinfo, else a rule such as "EST5EDT,M3.2.0,M11.1.0"), else /etc/localtime;
// 0 when none of these can be read. Leap seconds ("right/" zones) are not counted.
int32_t LocalTimeOffset(int64_t t);

// The offset at t from the bytes of a TZif file: the last transition at or before t, the
// first time type before the first transition, and the file's closing rule after the last
// (or for every time when it lists none). False when the bytes are no TZif file.
bool ZoneFileOffset(std::string_view file, int64_t t, int32_t& offset);

// The offset at t under a rule as TZ writes it ("CET-1CEST,M3.5.0,M10.5.0/3", "UTC0",
// "<+0330>-3:30"): standard time, and daylight time between its start and end (by default
// an hour ahead, from the second Sunday of March to the first Sunday of November at 2:00).
// False when the text is no such rule.
bool RuleOffset(std::string_view rule, int64_t t, int32_t& offset);

// The civil date and time of a count of seconds from 1970-01-01 00:00 (in any zone).
struct CivilTime {
  int64_t year;
  int month, day, hour, minute, second;
};
CivilTime CivilFromSeconds(int64_t seconds);

}  // namespace kivo
