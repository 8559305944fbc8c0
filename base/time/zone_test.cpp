/*
 * Checks zone lookup, offsets and the conversion between instants and wall times in both
 * directions, against literal expectations and a file of generated vectors. Two small helpers turn
 * text into instants and names into zones, and the tests pass these to the public calls. Zones
 * come from the system's tzdata, so the results follow the rules installed there. The last test
 * makes the same lookups from several threads at once.
 */
#include "base/time/zone.h"
#include "testing/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

namespace velto {
namespace {

// Text that does not parse records a failure and falls back to a default DateTime, so the test
// goes on.
DateTime at(std::string_view rfc3339) {
  auto t = DateTime::parse_rfc3339(rfc3339);
  EXPECT_TRUE(t.has_value()) << rfc3339;
  return t.value_or(DateTime{});
}

TimeZone zone(std::string_view name) {
  auto z = TimeZone::locate(name);
  EXPECT_TRUE(z.has_value()) << name;
  return *z;
}

// Expected offsets taken from Python's zoneinfo over the same tzdata.
TEST(TimeZoneTest, OffsetsMatchTheRules) {
  struct Case {
    const char* zone;
    const char* instant;
    // Seconds east of UTC. New York springs forward at 02:00 at -05:00, which is 07:00 UTC, so its
    // two rows stand one second before the change and on it. Lord Howe moves by only half an hour:
    // 39600 in its summer, 37800 in its winter.
    std::int32_t offset;
  } cases[] = {
      {"Africa/Cairo", "2024-07-15T12:00:00Z", 10800},
      {"Africa/Cairo", "2024-01-15T12:00:00Z", 7200},
      // Cairo's 2024 transitions, from `zdump -v Africa/Cairo`.
      {"Africa/Cairo", "2024-04-25T21:59:59Z", 7200},
      {"Africa/Cairo", "2024-04-25T22:00:00Z", 10800},
      {"Africa/Cairo", "2024-10-31T20:59:59Z", 10800},
      {"Africa/Cairo", "2024-10-31T21:00:00Z", 7200},
      {"Egypt", "2024-07-15T12:00:00Z", 10800},
      {"UTC", "2024-07-15T12:00:00Z", 0},
      {"America/New_York", "2024-03-10T06:59:59Z", -18000},
      {"America/New_York", "2024-03-10T07:00:00Z", -14400},
      {"America/St_Johns", "2024-01-15T12:00:00Z", -12600},
      {"America/St_Johns", "2024-07-15T12:00:00Z", -9000},
      {"Asia/Kolkata", "2024-07-15T12:00:00Z", 19800},
      {"Australia/Lord_Howe", "2024-01-15T12:00:00Z", 39600},
      {"Australia/Lord_Howe", "2024-07-15T12:00:00Z", 37800},
      {"Pacific/Kiritimati", "2024-07-15T12:00:00Z", 50400},
      {"Europe/London", "1969-06-01T00:00:00Z", 3600},
      // Past the transitions the zone files list: their closing rule goes on.
      {"Africa/Cairo", "2038-07-15T12:00:00Z", 10800},
      {"Europe/London", "2038-07-15T12:00:00Z", 3600},
      {"America/Santiago", "2045-01-15T12:00:00Z", -10800},
      {"Australia/Lord_Howe", "2099-01-15T12:00:00Z", 39600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zone(c.zone).offset_at(at(c.instant).unix_seconds), c.offset) << c.zone << " " << c.instant;
  }
}

TEST(TimeZoneTest, LocatesExactNamesOnly) {
  EXPECT_EQ(zone("Africa/Cairo").name(), "Africa/Cairo");
  EXPECT_EQ(zone("Egypt").name(), "Egypt");  // a link keeps its own name
  EXPECT_EQ(zone("UTC").offset_at(0), 0);
  // Etc names carry the POSIX sign, positive to the west, so GMT-3 is 3 * 3600 seconds east.
  EXPECT_EQ(zone("Etc/GMT-3").offset_at(0), 10800);
  // Near misses: wrong case, stray spaces, path-like names and the host's own link. The length 4
  // keeps the NUL inside the last view; without it the view would end at the NUL and name a real
  // zone.
  for (std::string_view bad : std::initializer_list<std::string_view>{"", "africa/cairo", "AFRICA/CAIRO", " Africa/Cairo", "Africa/Cairo ", "Mars/Olympus",
                               "Africa/", "/Africa/Cairo", "../zoneinfo/UTC", "posix/Africa/Cairo", "localtime",
                               std::string_view("UTC\0", 4)}) {
    EXPECT_FALSE(TimeZone::locate(bad).has_value()) << "'" << bad << "'";
  }
}

TEST(TimeZoneTest, ConvertsInstantsToWallTime) {
  const TimeZone cairo = zone("Africa/Cairo");
  // Only the offset changes, not the instant: 09:00 UTC is shown as 12:00 at +03:00, and the
  // fraction is kept.
  const DateTime summer = cairo.at(at("2024-07-15T09:00:00.250Z"));
  EXPECT_EQ(summer.to_rfc3339(), "2024-07-15T12:00:00.250+03:00");
  EXPECT_TRUE(summer.same_instant(at("2024-07-15T09:00:00.250Z")));
  EXPECT_EQ(cairo.local_of(at("2024-07-15T22:30:00Z")), (LocalDateTime{2024, 7, 16, 1, 30, 0}));
  // The input's own offset must be taken off first: 22:30 at +05:00 is 17:30 UTC, which is 19:30
  // in Cairo's winter.
  EXPECT_EQ(cairo.local_of(at("2024-01-15T22:30:00+05:00")), (LocalDateTime{2024, 1, 15, 19, 30, 0}));
  EXPECT_EQ(zone("America/St_Johns").local_of(at("2024-01-01T02:00:00Z")), (LocalDateTime{2023, 12, 31, 22, 30, 0}));
}

TEST(TimeZoneTest, WallTimesInGapsAndOverlaps) {
  const TimeZone cairo = zone("Africa/Cairo");
  // The texts include the offset, so one comparison checks the wall time, the offset in force and
  // the order of the results.
  auto texts = [&](LocalDateTime l) {
    std::vector<std::string> out;
    for (const DateTime& t : cairo.instants_of(l)) out.push_back(t.to_rfc3339());
    return out;
  };
  using V = std::vector<std::string>;
  // Spring forward: 2024-04-26 00:00 local became 01:00.
  EXPECT_EQ(texts({2024, 4, 25, 23, 59, 59}), (V{"2024-04-25T23:59:59+02:00"}));
  // The first second of the gap is already missing. Read at +02:00 it is 22:00 UTC, where +03:00
  // is in force; read at +03:00 it is 21:00 UTC, where +02:00 still is. Neither offset holds at
  // the instant it gives, so both are dropped.
  EXPECT_EQ(texts({2024, 4, 26, 0, 0, 0}), V{});
  EXPECT_EQ(texts({2024, 4, 26, 0, 30, 0}), V{});
  EXPECT_EQ(texts({2024, 4, 26, 0, 59, 59, 999'999'999}), V{});
  EXPECT_EQ(texts({2024, 4, 26, 1, 0, 0}), (V{"2024-04-26T01:00:00+03:00"}));
  // Fall back: 2024-10-31 24:00 local became 23:00, so 23:00..23:59:59 happens twice.
  EXPECT_EQ(texts({2024, 10, 31, 22, 59, 59}), (V{"2024-10-31T22:59:59+03:00"}));
  // The overlap includes its first second: 23:00 is 20:00 UTC at +03:00 and 21:00 UTC at +02:00,
  // the instant of the change itself.
  EXPECT_EQ(texts({2024, 10, 31, 23, 0, 0}), (V{"2024-10-31T23:00:00+03:00", "2024-10-31T23:00:00+02:00"}));
  EXPECT_EQ(texts({2024, 10, 31, 23, 30, 0, 500'000'000}),
            (V{"2024-10-31T23:30:00.500+03:00", "2024-10-31T23:30:00.500+02:00"}));
  // The overlap ends here: at +03:00 this would be 21:00 UTC, where +02:00 is already in force, so
  // one reading is left.
  EXPECT_EQ(texts({2024, 11, 1, 0, 0, 0}), (V{"2024-11-01T00:00:00+02:00"}));
  const auto both = cairo.instants_of({2024, 10, 31, 23, 30, 0});
  ASSERT_EQ(both.size(), 2u);
  // The two readings lie apart by the difference of the offsets, 10800 - 7200.
  EXPECT_EQ(both[1].unix_seconds - both[0].unix_seconds, 3600);

  // Fields that name no date or time give no instant.
  for (LocalDateTime bad : {LocalDateTime{2023, 2, 29, 12, 0, 0}, LocalDateTime{2024, 13, 1, 0, 0, 0},
                            LocalDateTime{2024, 0, 1, 0, 0, 0}, LocalDateTime{2024, 4, 31, 0, 0, 0},
                            LocalDateTime{2024, 1, 1, 24, 0, 0}, LocalDateTime{2024, 1, 1, 0, 60, 0},
                            LocalDateTime{2024, 1, 1, 0, 0, 60}, LocalDateTime{2024, 1, 1, 0, 0, 0, 1'000'000'000}}) {
    EXPECT_TRUE(cairo.instants_of(bad).empty());
  }
  // 2024 is a leap year, so the day refused for 2023 above is accepted here.
  EXPECT_EQ(texts({2024, 2, 29, 12, 0, 0}), (V{"2024-02-29T12:00:00+02:00"}));
}

TEST(TimeZoneTest, RoundTripsAndExtremesStayDefined) {
  const TimeZone ny = zone("America/New_York");
  // Midnight UTC at the start of 1900, the epoch, New York's spring change of 2024 (07:00 UTC on
  // March 10) and the start of 2100, which lies past the listed transitions.
  for (std::int64_t s : {std::int64_t{-2'208'988'800}, std::int64_t{0}, std::int64_t{1'710'054'000},
                         std::int64_t{4'102'444'800}}) {
    const DateTime t = DateTime{s, 0, 0};
    const auto back = ny.instants_of(ny.local_of(t));
    ASSERT_FALSE(back.empty());
    // A wall time inside an overlap gives two instants, so it is enough that one of them is the
    // original.
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const DateTime& b) { return b.same_instant(t); }));
  }
  // Far outside the zone files: the outermost rule holds, and nothing overflows.
  for (std::int64_t s : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    (void)ny.offset_at(s);
    (void)ny.local_of(DateTime{s, 999'999'999, 0});
  }
  // The last second of the largest year and, below, the first of the smallest. Both lie far beyond
  // the bound at which queries are clamped, so a single offset is in force there and one instant
  // comes back.
  EXPECT_EQ(ny.instants_of({std::numeric_limits<std::int32_t>::max(), 12, 31, 23, 59, 59}).size(), 1u);
  EXPECT_EQ(ny.instants_of({std::numeric_limits<std::int32_t>::min(), 1, 1, 0, 0, 0}).size(), 1u);
}

TEST(TimeZoneTest, LocalOfOffsetUsesTheInstantsOwnOffset) {
  EXPECT_EQ(local_of_offset(at("2024-07-15T23:30:00.125-02:00")), (LocalDateTime{2024, 7, 15, 23, 30, 0, 125'000'000}));
  // Half a second before the epoch is second -1 plus 500'000'000 nanoseconds: the seconds round
  // down and the nanoseconds count forward, so the day stays December 31.
  EXPECT_EQ(local_of_offset(at("1969-12-31T23:59:59.5Z")), (LocalDateTime{1969, 12, 31, 23, 59, 59, 500'000'000}));
  EXPECT_EQ(local_of_offset(at("2000-02-29T00:00:00+14:00")), (LocalDateTime{2000, 2, 29, 0, 0, 0}));
  EXPECT_EQ(local_of_offset(at("0001-01-01T00:00:00Z")), (LocalDateTime{1, 1, 1, 0, 0, 0}));
  // The month decides before the day is looked at, so day 31 does not outweigh day 1 of the next
  // month.
  EXPECT_LT((LocalDateTime{2024, 1, 31, 23, 59, 59}), (LocalDateTime{2024, 2, 1, 0, 0, 0}));
}

// ---- generated vectors (Python's zoneinfo; see scripts/gen-zone-vectors.py) -------------------

// 2036-2060 in zones whose closing rules differ in kind: offsets at and around every change, and
// the instants of wall times at the edges of every gap and overlap.
TEST(TimeZoneVectorsTest, MatchZoneinfoPastTheListedTransitions) {
  const auto path = testing::test_data_path("base/testdata/zone_vectors.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::map<std::string, TimeZone, std::less<>> zones;
  std::string line;
  int line_no = 0, cases = 0, failures = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << "line " << line_no;
    std::istringstream args(line.substr(0, arrow));
    // The separator " -> " is four characters long.
    const std::string expected = line.substr(arrow + 4);
    std::string op, name, got;
    args >> op >> name;
    auto it = zones.find(name);
    // Each zone is located once and reused. TimeZone has no default constructor, so operator[]
    // would not compile here.
    if (it == zones.end()) it = zones.emplace(name, zone(name)).first;
    const TimeZone& z = it->second;
    // An "offset" line gives Unix seconds and expects one number. A "wall" line gives a local date
    // and time and expects its instants separated by spaces, earlier first, or "none" for a gap.
    if (op == "offset") {
      std::int64_t seconds = 0;
      args >> seconds;
      got = std::to_string(z.offset_at(seconds));
    } else if (op == "wall") {
      std::string text;
      args >> text;
      LocalDateTime l;
      // The year is signed and the other fields unsigned, matching LocalDateTime; fewer than six
      // fields read ends the test. The nanoseconds stay 0.
      ASSERT_EQ(std::sscanf(text.c_str(), "%d-%u-%uT%u:%u:%u", &l.year, &l.month, &l.day, &l.hour, &l.minute,
                            &l.second),
                6)
          << "line " << line_no;
      for (const DateTime& t : z.instants_of(l)) got += (got.empty() ? "" : " ") + t.to_rfc3339(UtcStyle::plus_zero);
      if (got.empty()) got = "none";
    } else {
      FAIL() << "line " << line_no << ": unknown case " << op;
    }
    ++cases;
    // The count goes up on every mismatch, but only the first 20 are printed, so a broken rule
    // does not flood the log.
    if (got != expected && ++failures <= 20) ADD_FAILURE() << "line " << line_no << ": " << line << "\n  got " << got;
  }
  EXPECT_EQ(failures, 0);
  // Guards against an empty or cut-off vector file, which would otherwise pass with no failures.
  EXPECT_GT(cases, 4000);
}

TEST(TimeZoneTest, LocateIsSafeFromManyThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int i = 0; i < 8; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      const char* names[] = {"Africa/Cairo", "Europe/Paris", "Asia/Tokyo", "Nowhere/Special"};
      for (int k = 0; k < 48; ++k) {
        // Starting at `i` makes neighbouring threads ask for different names at the same step.
        if (auto z = TimeZone::locate(names[(i + k) % 4])) {
          (void)z->offset_at(1'721'034'000 + k);
          found.fetch_add(1);
        }
      }
    });
  }
  // The threads use `found` by reference, so they must all end before it is read or goes out of
  // scope.
  for (auto& t : threads) t.join();
  // 48 is a multiple of 4, so each thread asks for each name 12 times, and three of the four names
  // exist: 8 * 36 = 288.
  EXPECT_EQ(found.load(), 8 * 48 * 3 / 4);
}

}  // namespace
}  // namespace velto
