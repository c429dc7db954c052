// The host's local time for file dates against the C library's localtime: calendar dates,
// TZ rules and TZif files (made by hand, and the machine's own zones where it has them).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/host/host_local_time.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kivo {
namespace {

// What the C library makes of t under the TZ in force (set, then tzset).
int32_t LibraryOffset(int64_t t) {
  const time_t when = static_cast<time_t>(t);
  struct tm local;
  EXPECT_NE(localtime_r(&when, &local), nullptr);
  return static_cast<int32_t>(local.tm_gmtoff);
}

// Times from 1901 to 2100 under the TZ in force: a spread of random ones and the hours
// around each change that the C library sees, so that every transition is crossed.
std::vector<int64_t> TimesToTry() {
  std::vector<int64_t> times = {0, -1, 2147483647, -2147483647 - 1, 4102444800};
  std::mt19937_64 random(7);
  for (int k = 0; k < 400; ++k)
    times.push_back(static_cast<int64_t>(random() % 6311433600u) - 2208988800);
  int32_t before = LibraryOffset(-2208988800);
  for (int64_t t = -2208988800; t < 4102444800; t += 6 * 3600) {
    const int32_t now = LibraryOffset(t);
    if (now != before) {
      for (int64_t step = t - 6 * 3600; step <= t; step += 900) times.push_back(step);
      before = now;
    }
  }
  return times;
}

TEST(CivilFromSeconds, AgreesWithTheLibrarysUtc) {
  std::vector<int64_t> times = {0, -1, 951782400, 951868799, 4102444799, -2208988800, 253402300799};
  std::mt19937_64 random(3);
  for (int k = 0; k < 20000; ++k)
    times.push_back(static_cast<int64_t>(random() % 20000000000u) - 10000000000);
  for (int64_t t : times) {
    SCOPED_TRACE(t);
    const time_t when = static_cast<time_t>(t);
    struct tm utc;
    ASSERT_NE(gmtime_r(&when, &utc), nullptr);
    const CivilTime c = CivilFromSeconds(t);
    EXPECT_EQ(c.year, utc.tm_year + 1900);
    EXPECT_EQ(c.month, utc.tm_mon + 1);
    EXPECT_EQ(c.day, utc.tm_mday);
    EXPECT_EQ(c.hour, utc.tm_hour);
    EXPECT_EQ(c.minute, utc.tm_min);
    EXPECT_EQ(c.second, utc.tm_sec);
  }
}

// Rules as TZ writes them, each checked at every time against the C library.
TEST(RuleOffset, AgreesWithTheLibrary) {
  const char* rules[] = {
      "UTC0",
      "EST5",
      "<+0330>-3:30",
      "<-03>3",
      "EST5EDT,M3.2.0,M11.1.0",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "AEST-10AEDT,M10.1.0,M4.1.0/3",  // southern: daylight time across the new year
      "NZST-12NZDT,M9.5.0,M4.1.0/3",
      "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
      "IST-2IDT,M3.4.4/26,M10.5.0",       // a change at 26:00
      "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",  // a change at -1:00
      "XXX3YYY,J60/0,J300/0",             // days without February 29
      "XXX3YYY,59/0,299/0",               // days counted from 0, February 29 among them
      "AAA-1BBB-3,M3.5.0,M10.5.0",        // a daylight offset of its own
      "EST5EDT,0/0,J365/25",              // daylight time all year
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    ScopedEnv env("TZ", rule);
    tzset();
    for (int64_t t : TimesToTry()) {
      int32_t offset = 0;
      ASSERT_TRUE(RuleOffset(rule, t, offset)) << t;
      ASSERT_EQ(offset, LibraryOffset(t)) << t;
    }
  }
}

TEST(RuleOffset, RefusesWhatIsNoRule) {
  for (const char* text : {"", "AB5", "EST", "EST+", "EST5EDT,M3.2", "EST5EDT,M13.1.0,M11.1.0",
                           "EST5EDT,M3.2.0", "EST5EDT,M3.2.0,M11.1.0x", "<AB>5", "EST25", "5EST"}) {
    SCOPED_TRACE(text);
    int32_t offset = 0;
    EXPECT_FALSE(RuleOffset(text, 0, offset));
  }
}

// ---- TZif files ----

void Put32(std::string& b, int64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    b += static_cast<char>(static_cast<uint64_t>(v) >> shift & 0xFF);
}

void Put64(std::string& b, int64_t v) {
  Put32(b, v >> 32);
  Put32(b, v & 0xFFFFFFFF);
}

struct ZoneType {
  int32_t offset;
  bool daylight;
};

// A TZif file: version '\0' (32-bit data only) or '2' (both blocks, then the footer rule).
std::string ZoneFile(char version, const std::vector<int64_t>& times,
                     const std::vector<uint8_t>& indices, const std::vector<ZoneType>& types,
                     const std::string& footer) {
  auto block = [&](int timeBytes) {
    std::string b = "TZif";
    b += version;
    b.append(15, '\0');
    for (size_t count : {size_t{0}, size_t{0}, size_t{0}, times.size(), types.size(), size_t{4}})
      Put32(b, static_cast<int64_t>(count));
    for (int64_t t : times) timeBytes == 8 ? Put64(b, t) : Put32(b, t);
    for (uint8_t i : indices) b += static_cast<char>(i);
    for (const ZoneType& type : types) {
      Put32(b, type.offset);
      b += static_cast<char>(type.daylight);
      b += '\0';
    }
    b.append("ZZZ", 4);
    return b;
  };
  std::string file = block(4);
  if (version >= '2') file += block(8) + "\n" + footer + "\n";
  return file;
}

// Before the first transition, the first standard type; then each transition's type; after
// the last, the footer rule where there is one, else the last type.
TEST(ZoneFileOffset, TakesTheTypeInForceAndTheFooterAfterTheLastTransition) {
  const std::vector<ZoneType> types = {{3600, true}, {-7200, false}, {-3600, true}};
  const std::vector<int64_t> times = {1000, 2000, 3000};
  const std::vector<uint8_t> indices = {2, 1, 2};
  struct Case {
    char version;
    std::string footer;
    int64_t t;
    int32_t offset;
  };
  const Case cases[] = {
      {'2', "<+05>-5", -5000000000, -7200},
      {'2', "<+05>-5", 999, -7200},
      {'2', "<+05>-5", 1000, -3600},
      {'2', "<+05>-5", 2999, -7200},
      {'2', "<+05>-5", 3000, 18000},
      {'2', "<+05>-5", 5000000000, 18000},
      {'2', "", 3000, -3600},
      {'2', "nonsense", 3000, -3600},
      {'\0', "", 999, -7200},
      {'\0', "", 2000, -7200},
      {'\0', "", 5000000000, -3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.footer << " " << c.t);
    int32_t offset = 0;
    ASSERT_TRUE(ZoneFileOffset(ZoneFile(c.version, times, indices, types, c.footer), c.t, offset));
    EXPECT_EQ(offset, c.offset);
  }
  // A file of daylight types alone starts with its first; one without transitions keeps to
  // its first standard type.
  int32_t offset = 0;
  ASSERT_TRUE(
      ZoneFileOffset(ZoneFile('2', times, indices, {{600, true}, {1200, true}}, ""), 0, offset));
  EXPECT_EQ(offset, 600);
  ASSERT_TRUE(
      ZoneFileOffset(ZoneFile('2', {}, {}, {{600, true}, {1200, false}}, "<+05>-5"), 0, offset));
  EXPECT_EQ(offset, 1200);
}

TEST(ZoneFileOffset, RefusesWhatIsNoZoneFile) {
  const std::string good = ZoneFile('2', {1000}, {0}, {{3600, false}}, "<+01>-1");
  int32_t offset = 0;
  ASSERT_TRUE(ZoneFileOffset(good, 0, offset));
  for (const std::string& bad : {std::string(), std::string("TZif2"), "XXXX" + good.substr(4),
                                 good.substr(0, 60), good.substr(0, good.size() / 2 + 30)}) {
    EXPECT_FALSE(ZoneFileOffset(bad, 0, offset)) << bad.size();
  }
}

// The machine's own zones, where it has them, at every time against the C library: the
// transitions of the 64-bit block and the footer rules of today's zones.
TEST(ZoneFileOffset, AgreesWithTheLibraryOnTheMachinesZones) {
  const char* zones[] = {"America/New_York", "Europe/Berlin",     "Australia/Sydney",
                         "Asia/Kolkata",     "Pacific/Chatham",   "America/Sao_Paulo",
                         "Europe/Dublin",    "Africa/Casablanca", "Antarctica/Troll",
                         "America/St_Johns", "Asia/Tehran",       "Pacific/Kiritimati"};
  int tried = 0;
  for (const char* zone : zones) {
    struct stat st;
    if (stat(("/usr/share/zoneinfo/" + std::string(zone)).c_str(), &st) != 0) continue;
    ++tried;
    SCOPED_TRACE(zone);
    ScopedEnv dir("TZDIR", nullptr);
    ScopedEnv env("TZ", zone);
    tzset();
    for (int64_t t : TimesToTry()) ASSERT_EQ(LocalTimeOffset(t), LibraryOffset(t)) << t;
  }
  if (tried == 0) GTEST_SKIP() << "no zones in /usr/share/zoneinfo";
}

// Where TZ leads: a file by absolute path or under TZDIR, ":" before either, a rule, UTC for
// "" and for what is neither.
TEST(LocalTimeOffset, FollowsTz) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.Path("Test").c_str(), 0755), 0);
  dir.Write("Test/Zone", ZoneFile('2', {1000}, {0}, {{-7200, false}, {3600, false}}, "<-02>2"));
  ScopedEnv tzdir("TZDIR", dir.path());
  const int64_t t = 5000;
  struct Case {
    const char* tz;
    int32_t offset;
  };
  const std::string absolute = dir.Path("Test/Zone");
  const std::string withColon = ":" + absolute;
  const Case cases[] = {
      {absolute.c_str(), -7200},
      {withColon.c_str(), -7200},
      {"Test/Zone", -7200},
      {":Test/Zone", -7200},
      {"<+03>-3", 10800},
      {"", 0},
      {":", 0},
      {"No/Such/Zone", 0},
  };
  for (const Case& c : cases) {
    ScopedEnv env("TZ", c.tz);
    EXPECT_EQ(LocalTimeOffset(t), c.offset) << c.tz;
  }
}

}  // namespace
}  // namespace kivo
