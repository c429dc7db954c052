// Local time from TZif files and TZ rules, decided as the GNU C library decides it: the file
// named by TZ or /etc/localtime; before its first transition, its first standard time type;
// after its last, its closing rule; a TZ that names no file is read as a rule.
#include "platform/host/host_local_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace kivo {

namespace {

constexpr int64_t kDay = 86400;

int64_t FloorDivide(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int64_t FloorModulo(int64_t a, int64_t b) {
  return a - FloorDivide(a, b) * b;
}

bool IsLeapYear(int64_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int MonthLength(int64_t y, int m) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kLengths[m - 1];
}

// Days from 1970-01-01 to y-m-d (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = FloorDivide(y, 400);
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// ---- Rules as TZ writes them ----

class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool NextIs(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool NextIsDigit() const { return at_ < text_.size() && IsDigit(text_[at_]); }

  // A zone's name: three or more letters, or "<...>" of letters, digits, "+" and "-".
  bool Name() {
    size_t n = 0;
    if (Take('<')) {
      while (at_ < text_.size() && text_[at_] != '>') {
        const char c = text_[at_];
        if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '-') return false;
        ++at_;
        ++n;
      }
      return Take('>') && n >= 3;
    }
    while (at_ < text_.size() && IsLetter(text_[at_])) {
      ++at_;
      ++n;
    }
    return n >= 3;
  }

  // [+|-]hh[:mm[:ss]] as seconds, hh at most maxHours.
  bool Duration(int maxHours, int64_t& seconds) {
    const bool negative = Take('-');
    if (!negative) Take('+');
    int64_t hours = 0, minutes = 0, secs = 0;
    if (!Number(0, maxHours, hours)) return false;
    if (Take(':')) {
      if (!Number(0, 59, minutes)) return false;
      if (Take(':') && !Number(0, 59, secs)) return false;
    }
    seconds = hours * 3600 + minutes * 60 + secs;
    if (negative) seconds = -seconds;
    return true;
  }

  // A decimal number from low to high.
  bool Number(int64_t low, int64_t high, int64_t& value) {
    if (!NextIsDigit()) return false;
    value = 0;
    while (NextIsDigit()) {
      value = value * 10 + (text_[at_++] - '0');
      if (value > high) return false;
    }
    return value >= low;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  std::string_view text_;
  size_t at_ = 0;
};

// When a change of time happens in a year: its day and the time of day it happens at.
struct Change {
  char kind = 'M';  // 'J': day 1 to 365 without February 29; 'D': day 0 to 365; 'M'
  int64_t day = 0, week = 0, weekday = 0, month = 0;
  int64_t time = 2 * 3600;

  bool Read(RuleReader& r) {
    if (r.Take('M')) {
      kind = 'M';
      if (!r.Number(1, 12, month) || !r.Take('.') || !r.Number(1, 5, week) || !r.Take('.') ||
          !r.Number(0, 6, weekday))
        return false;
    } else if (r.Take('J')) {
      kind = 'J';
      if (!r.Number(1, 365, day)) return false;
    } else {
      kind = 'D';
      if (!r.Number(0, 365, day)) return false;
    }
    return !r.Take('/') || r.Duration(167, time);
  }

  // Seconds from 1970 to the change in year y, in the local time it is written in.
  int64_t LocalSeconds(int64_t y) const {
    int64_t days = DaysFromCivil(y, 1, 1);
    if (kind == 'J') {
      days += day - 1 + (IsLeapYear(y) && day >= 60);
    } else if (kind == 'D') {
      days += day;
    } else {
      const int m = static_cast<int>(month);
      const int64_t first = DaysFromCivil(y, m, 1);
      const int64_t firstWeekday = FloorModulo(first + 4, 7);  // 1970-01-01 was a Thursday
      days = first + (weekday - firstWeekday + 7) % 7 + (week - 1) * 7;
      while (days >= first + MonthLength(y, m)) days -= 7;  // week 5: the last such day
    }
    return days * kDay + time;
  }
};

// ---- TZif files ----

uint32_t Big32(const unsigned char* b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

int64_t Big64(const unsigned char* b) {
  return static_cast<int64_t>(uint64_t{Big32(b)} << 32 | Big32(b + 4));
}

struct ZoneHeader {
  char version = 0;
  uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;

  bool Read(std::string_view file, size_t at) {
    if (file.size() < at + 44 || file.substr(at, 4) != "TZif") return false;
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
    version = static_cast<char>(b[4]);
    isutcnt = Big32(b + 20);
    isstdcnt = Big32(b + 24);
    leapcnt = Big32(b + 28);
    timecnt = Big32(b + 32);
    typecnt = Big32(b + 36);
    charcnt = Big32(b + 40);
    return typecnt >= 1 && typecnt <= 256 && timecnt <= 100000 && leapcnt <= 100000 &&
           charcnt <= 100000 && isutcnt <= 256 && isstdcnt <= 256;
  }
  // The bytes of the data block after the header, with times of timeBytes bytes.
  size_t DataBytes(size_t timeBytes) const {
    return timecnt * timeBytes + timecnt + typecnt * 6 + charcnt + leapcnt * (timeBytes + 4) +
           isstdcnt + isutcnt;
  }
};

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < (1 << 20);)
    bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

}  // namespace

bool RuleOffset(std::string_view rule, int64_t t, int32_t& offset) {
  RuleReader r(rule);
  int64_t standard = 0;  // west of UTC, as TZ writes it
  if (!r.Name() || !r.Duration(24, standard)) return false;
  if (r.AtEnd()) {
    offset = static_cast<int32_t>(-standard);
    return true;
  }
  if (!r.Name()) return false;
  int64_t daylight = standard - 3600;
  if (!r.AtEnd() && !r.NextIs(',') && !r.Duration(24, daylight)) return false;
  Change start, end;  // by default the second Sunday of March to the first of November
  start.month = 3;
  start.week = 2;
  end.month = 11;
  end.week = 1;
  if (r.Take(',') && !r.AtEnd() && (!start.Read(r) || !r.Take(',') || !end.Read(r))) return false;
  if (!r.AtEnd()) return false;
  // The year of t in UTC (the C library takes the changes of 1970 for any earlier year);
  // daylight time starts in standard time and ends in daylight time.
  int64_t year = CivilFromSeconds(t).year;
  if (year < 1970) year = 1970;
  const int64_t starts = start.LocalSeconds(year) + standard;
  const int64_t ends = end.LocalSeconds(year) + daylight;
  const bool inDaylight = starts > ends ? (t < ends || t >= starts) : (t >= starts && t < ends);
  offset = static_cast<int32_t>(-(inDaylight ? daylight : standard));
  return true;
}

bool ZoneFileOffset(std::string_view file, int64_t t, int32_t& offset) {
  ZoneHeader h;
  if (!h.Read(file, 0)) return false;
  size_t at = 44;
  size_t timeBytes = 4;
  if (h.version >= '2') {
    // The 64-bit block follows the 32-bit one, and the closing rule follows it.
    at += h.DataBytes(4);
    if (!h.Read(file, at)) return false;
    at += 44;
    timeBytes = 8;
  }
  if (file.size() < at + h.DataBytes(timeBytes)) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(file.data() + at);
  const unsigned char* indices = data + h.timecnt * timeBytes;
  const unsigned char* types = indices + h.timecnt;
  auto transition = [&](uint32_t i) {
    return timeBytes == 8 ? Big64(data + 8 * i) : static_cast<int32_t>(Big32(data + 4 * i));
  };
  auto typeOffset = [&](uint32_t type) {
    return static_cast<int32_t>(Big32(types + 6 * (type < h.typecnt ? type : 0)));
  };

  if (h.timecnt == 0 || t < transition(0)) {
    // The first standard time type, or the first type when every type is daylight time.
    uint32_t type = 0;
    while (type < h.typecnt && types[6 * type + 4] != 0) ++type;
    offset = typeOffset(type == h.typecnt ? 0 : type);
    return true;
  }
  if (t >= transition(h.timecnt - 1) && timeBytes == 8) {
    const size_t footer = at + h.DataBytes(8);
    if (footer < file.size() && file[footer] == '\n') {
      const size_t close = file.find('\n', footer + 1);
      if (close != std::string_view::npos && close > footer + 1 &&
          RuleOffset(file.substr(footer + 1, close - footer - 1), t, offset))
        return true;
    }
  }
  uint32_t low = 0, high = h.timecnt - 1;  // the last transition at or before t
  while (low < high) {
    const uint32_t middle = low + (high - low + 1) / 2;
    if (transition(middle) <= t)
      low = middle;
    else
      high = middle - 1;
  }
  offset = typeOffset(indices[low]);
  return true;
}

int32_t LocalTimeOffset(int64_t t) {
  const char* tz = std::getenv("TZ");
  std::string name = tz == nullptr ? "/etc/localtime" : *tz == '\0' ? "Universal" : tz;
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  if (name.empty()) return 0;
  std::string path = name;
  if (path[0] != '/') {
    const char* dir = std::getenv("TZDIR");
    path = std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + name;
  }
  int32_t offset = 0;
  if (ZoneFileOffset(ReadWholeFile(path), t, offset)) return offset;
  if (tz != nullptr && RuleOffset(name, t, offset)) return offset;
  return 0;
}

CivilTime CivilFromSeconds(int64_t seconds) {
  const int64_t days = FloorDivide(seconds, kDay);
  const int64_t inDay = seconds - days * kDay;
  const int64_t z = days + 719468;
  const int64_t era = FloorDivide(z, 146097);
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  CivilTime c;
  c.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yearOfEra + era * 400 + (c.month <= 2);
  c.hour = static_cast<int>(inDay / 3600);
  c.minute = static_cast<int>(inDay / 60 % 60);
  c.second = static_cast<int>(inDay % 60);
  return c;
}

}  // namespace kivo
