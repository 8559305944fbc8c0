/*
 * Runs tables of strings through the parser and through the offset lookup, and whole or damaged
 * file contents through the footer finder. Instants are written as RFC 3339 text and turned into
 * Unix seconds by DateTime, so the transition checks rest on that parser too. The footer test
 * reads the machine's own Cairo file, so it needs tzdata installed and its expected text follows
 * the rules found there.
 */
#include "base/time/posix_tz.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/time/datetime.h"

namespace velto {
namespace {

// Text that does not parse records a failure and gives 0, so the calling test goes on instead of
// reading an empty optional.
std::int64_t unix_of(std::string_view rfc3339) {
  auto t = DateTime::parse_rfc3339(rfc3339);
  EXPECT_TRUE(t.has_value()) << rfc3339;
  return t ? t->unix_seconds : 0;
}

TEST(PosixTzTest, ReadsTheFormsZoneFilesUse) {
  struct Case {
    const char* text;
    bool ok;
    // Seconds east of UTC, so the sign is the reverse of the text's: "<+0545>-5:45" gives 5 * 3600
    // + 45 * 60 = 20700. Refused rows hold zeros that are not compared.
    std::int32_t standard, daylight;
  } cases[] = {
      {"UTC0", true, 0, 0},
      {"<+0545>-5:45", true, 20700, 20700},
      {"EST5EDT,M3.2.0,M11.1.0", true, -18000, -14400},
      {"GMT0BST,M3.5.0/1,M10.5.0", true, 0, 3600},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, 39600},
      {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", true, -14400, -10800},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, -7200, -3600},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", true, 7200, 10800},
      {"XXX3YYY,J60/167,300/-167:00:00", true, -10800, -7200},
      {"", false, 0, 0},
      {"EST", false, 0, 0},                       // no offset
      {"ES5", false, 0, 0},                       // a name of two letters
      {"<-04", false, 0, 0},                      // an open quote
      {"EST5EDT", false, 0, 0},                   // daylight time without rules
      {"EST5EDT,M3.2.0", false, 0, 0},            // one rule
      {"EST25", false, 0, 0},                     // an offset beyond 24 hours
      {"EST24", false, 0, 0},                     // a day: no DateTime carries it
      {"EST5EDT,M13.2.0,M11.1.0", false, 0, 0},   // month 13
      {"EST5EDT,M3.6.0,M11.1.0", false, 0, 0},    // week 6
      {"EST5EDT,M3.2.7,M11.1.0", false, 0, 0},    // weekday 7
      {"EST5EDT,J0,J365", false, 0, 0},           // J counts from 1
      {"EST5EDT,366,J365", false, 0, 0},          // n stops at 365
      {"EST5EDT,M3.2.0/168,M11.1.0", false, 0, 0},  // beyond a week
      {"EST5EDT,M3.2.0,M11.1.0 ", false, 0, 0},   // trailing text
  };
  for (const auto& c : cases) {
    const auto tz = PosixTz::parse(c.text);
    ASSERT_EQ(tz.has_value(), c.ok) << "'" << c.text << "'";
    // A refused text has no value to read the offsets from.
    if (!tz) continue;
    EXPECT_EQ(tz->standard_offset(), c.standard) << c.text;
    EXPECT_EQ(tz->daylight_offset(), c.daylight) << c.text;
  }
}

// Python's zoneinfo on the same strings, except the zero-based day form (below).
TEST(PosixTzTest, AppliesTheRulesAroundTheirTransitions) {
  struct Case {
    const char* text;
    const char* instant;
    // Offset expected at the instant; most rows come in pairs, one second before a change and on
    // it. J79 is March 20 in every year (31 + 28 + 20), and /24 is the midnight that ends it: at
    // +03:30 that is 20:30 UTC. The end is written in daylight time, so 24:00 on September 20 at
    // +04:30 is 19:30 UTC.
    std::int32_t offset;
  } cases[] = {
      {"<+0330>-3:30<+0430>,J79/24,J263/24", "2052-03-20T20:29:59Z", 12600},
      {"<+0330>-3:30<+0430>,J79/24,J263/24", "2052-03-20T20:30:00Z", 16200},
      {"<+0330>-3:30<+0430>,J79/24,J263/24", "2052-09-20T19:29:59Z", 16200},
      {"<+0330>-3:30<+0430>,J79/24,J263/24", "2052-09-20T19:30:00Z", 12600},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2050-03-27T00:59:59Z", -7200},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2050-03-27T01:00:00Z", -3600},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2050-10-30T00:59:59Z", -3600},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "2050-10-30T01:00:00Z", -7200},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", "2050-03-25T23:59:59Z", 7200},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", "2050-03-26T00:00:00Z", 10800},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", "2050-10-28T22:59:59Z", 10800},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", "2050-10-28T23:00:00Z", 7200},
      // Daylight time all year: each year's end meets the next year's start.
      {"EST5EDT,0/0,J365/25", "2050-01-01T04:59:59Z", -14400},
      {"EST5EDT,0/0,J365/25", "2050-01-01T05:00:00Z", -14400},
      {"EST5EDT,0/0,J365/25", "2050-06-01T00:00:00Z", -14400},
      // Zero-based day 59 is February 29 in a leap year and March 1 in another (02:00 at -03:00).
      {"XXX3YYY,59,300", "2052-02-29T04:59:59Z", -10800},
      {"XXX3YYY,59,300", "2052-02-29T05:00:00Z", -7200},
      {"XXX3YYY,59,300", "2051-03-01T04:59:59Z", -10800},
      {"XXX3YYY,59,300", "2051-03-01T05:00:00Z", -7200},
  };
  for (const auto& c : cases) {
    const auto tz = PosixTz::parse(c.text);
    ASSERT_TRUE(tz) << c.text;
    EXPECT_EQ(tz->offset_at(unix_of(c.instant)), c.offset) << c.text << " at " << c.instant;
  }
}

TEST(PosixTzTest, FindsTheFooterOfAZoneFile) {
  std::ifstream in("/usr/share/zoneinfo/Africa/Cairo", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  EXPECT_EQ(tzif_footer(file), "EET-2EEST,M4.5.5/0,M10.5.4/24");

  std::string version1 = file;
  // Byte 4 of the header is the version; a NUL there means version 1, which has no footer.
  version1[4] = '\0';
  std::string wrong_count = file;
  // Byte 35 is the low byte of the first header's transition count. One more makes that data block
  // 5 bytes longer (a 4-byte time and a 1-byte type), so the walk looks for the second header in
  // the wrong place.
  wrong_count[35] = static_cast<char>(wrong_count[35] + 1);  // one more transition than written
  // The first entry loses only the newline that closes the footer; the second stops shortly after
  // the 44-byte first header.
  for (const std::string& bad : {file.substr(0, file.size() - 1), file.substr(0, 60), version1, wrong_count,
                                 std::string("TZif2"), std::string()}) {
    EXPECT_FALSE(tzif_footer(bad)) << bad.size() << " bytes";
  }
}

}  // namespace
}  // namespace velto
