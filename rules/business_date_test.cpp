#include "rules/business_date.h"
#include "testing/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace velto::rules {
namespace {

TimeZone zone(std::string_view name) {
  auto z = TimeZone::locate(name);
  EXPECT_TRUE(z.has_value()) << name;
  return z.value_or(*TimeZone::locate("UTC"));
}

DateTime at(std::string_view rfc3339) {
  auto t = DateTime::parse_rfc3339(rfc3339);
  EXPECT_TRUE(t.has_value()) << rfc3339;
  return t.value_or(DateTime{});
}

std::int64_t hours(const BusinessDayBounds& b) { return (b.end.unix_seconds - b.start.unix_seconds) / 3600; }

TEST(BusinessDateTest, FixedZoneExample) {
  const TimeZone plus2 = zone("Etc/GMT-2");  // two hours ahead of UTC all year
  const DateTime t = at("2026-01-14T22:30:00Z");
  EXPECT_EQ(local_date_in(plus2, t), (LocalDate{2026, 1, 15}));
  EXPECT_EQ(date_code_yymmdd(plus2, t), "260115");
  const BusinessDayBounds b = business_day_bounds(plus2, {2026, 1, 15});
  EXPECT_EQ(b.start, at("2026-01-14T22:00:00Z"));
  EXPECT_EQ(b.end, at("2026-01-15T22:00:00Z"));
  EXPECT_EQ(b.start.offset_seconds, 0);  // instants come back in UTC
}

TEST(BusinessDateTest, ClockChangesAtMidnight) {
  // Cairo jumps from 00:00 to 01:00 on the last Friday of April: the day starts at local 01:00.
  const TimeZone cairo = zone("Africa/Cairo");
  EXPECT_EQ(local_day_start(cairo, {2024, 4, 26}), at("2024-04-25T22:00:00Z"));
  EXPECT_EQ(hours(business_day_bounds(cairo, {2024, 4, 26})), 23);
  // It falls back from 24:00 to 23:00 at the end of the last Thursday of October.
  EXPECT_EQ(hours(business_day_bounds(cairo, {2024, 10, 31})), 25);
  EXPECT_EQ(hours(business_day_bounds(cairo, {2024, 11, 1})), 24);
  // Past the transitions the zone file lists, its closing rule still moves the clocks.
  EXPECT_EQ(hours(business_day_bounds(cairo, {2038, 4, 30})), 23);
  EXPECT_EQ(hours(business_day_bounds(cairo, {2060, 10, 28})), 25);
  // Havana falls back from 01:00 to 00:00: local 00:00 happens twice and the earlier one counts.
  const TimeZone havana = zone("America/Havana");
  EXPECT_EQ(local_day_start(havana, {2024, 11, 3}), at("2024-11-03T04:00:00Z"));
  EXPECT_EQ(hours(business_day_bounds(havana, {2024, 11, 3})), 25);
  EXPECT_EQ(hours(business_day_bounds(havana, {2024, 3, 10})), 23);
  // A sale at 00:30 local belongs to the new date: there is no cut-over hour.
  EXPECT_EQ(local_date_in(cairo, at("2024-01-09T22:30:00Z")), (LocalDate{2024, 1, 10}));
}

TEST(BusinessDateTest, StartOfWeekIsSaturday) {
  const std::pair<LocalDate, LocalDate> cases[] = {
      {{2026, 3, 7}, {2026, 3, 7}},     // Saturday
      {{2026, 3, 8}, {2026, 3, 7}},     // Sunday
      {{2026, 3, 9}, {2026, 3, 7}},     // Monday
      {{2026, 3, 13}, {2026, 3, 7}},    // Friday: six days back
      {{2026, 3, 1}, {2026, 2, 28}},    // across a month
      {{2025, 1, 2}, {2024, 12, 28}},   // across a year
      {{2024, 3, 1}, {2024, 2, 24}},    // leap year
  };
  for (const auto& [day, saturday] : cases) {
    EXPECT_EQ(start_of_week(day), saturday) << day.year << "-" << day.month << "-" << day.day;
  }
}

TEST(BusinessDateTest, DateCodes) {
  const TimeZone utc = zone("UTC");
  EXPECT_EQ(date_code_yymmdd(utc, at("2026-03-09T10:00:00Z")), "260309");
  EXPECT_EQ(date_code_yymmdd(utc, at("2100-06-01T00:00:00Z")), "000601");
  EXPECT_EQ(date_code_yymmdd(utc, at("2009-12-31T23:59:59Z")), "091231");
}

TEST(BusinessDateTest, EndsOfTheRangeDoNotFail) {
  const TimeZone cairo = zone("Africa/Cairo");
  const BusinessDayBounds last = business_day_bounds(cairo, {2147483647, 12, 31});
  EXPECT_EQ(last.end.unix_seconds - last.start.unix_seconds, 86400);
  DateTime far;
  far.unix_seconds = std::numeric_limits<std::int64_t>::max();
  (void)local_date_in(cairo, far);
  (void)date_code_yymmdd(cairo, far);
  EXPECT_EQ(start_of_week({-2147483648, 1, 1}).year, -2147483648);  // no earlier Saturday to go to
}

// ---- generated vectors (Python's zoneinfo; see scripts/gen-business-date-vectors.py) -----------

LocalDate date_of(const std::string& text) {
  LocalDate d;
  char dash1 = 0, dash2 = 0;
  std::istringstream in(text);
  in >> d.year >> dash1 >> d.month >> dash2 >> d.day;
  return d;
}

std::string text_of(const LocalDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d.year, d.month, d.day);
  return buf;
}

TEST(BusinessDateVectorsTest, MatchZoneinfo) {
  const auto path = testing::test_data_path("rules/testdata/business_date_vectors.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::map<std::string, TimeZone, std::less<>> zones;
  auto zone_of = [&](const std::string& name) -> const TimeZone& {
    auto it = zones.find(name);
    if (it == zones.end()) it = zones.emplace(name, zone(name)).first;
    return it->second;
  };
  std::string line;
  int line_no = 0, cases = 0, failures = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << "line " << line_no;
    std::istringstream args(line.substr(0, arrow));
    const std::string expected = line.substr(arrow + 4);
    std::string op, got;
    args >> op;
    if (op == "day") {
      std::string name, day;
      args >> name >> day;
      const BusinessDayBounds b = business_day_bounds(zone_of(name), date_of(day));
      got = std::to_string(b.start.unix_seconds) + " " + std::to_string(b.end.unix_seconds);
    } else if (op == "local") {
      std::string name;
      DateTime t;
      args >> name >> t.unix_seconds;
      got = text_of(local_date_in(zone_of(name), t)) + " " + date_code_yymmdd(zone_of(name), t);
    } else if (op == "week") {
      std::string day;
      args >> day;
      got = text_of(start_of_week(date_of(day)));
    }
    ++cases;
    if (got != expected && ++failures <= 20) ADD_FAILURE() << "line " << line_no << ": " << line << "\n  got " << got;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(cases, 5000);
}

}  // namespace
}  // namespace velto::rules
