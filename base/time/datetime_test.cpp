/*
 * Tests DateTime through its public functions: accepted and refused RFC 3339 text, leap seconds,
 * written forms, and epoch conversion with ordering. The table tests parse each text and compare
 * the fields or the text written back, so the writer's cases also depend on the parser.
 * ASSERT_TRUE ends a test at the first text that fails to parse, before its result is
 * dereferenced.
 */
#include "base/time/datetime.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(DateTimeTest, ParsesAllowedFormsAndKeepsOffset) {
  // The minus in the last row is a literal of its own because a hex escape takes in all hex digits
  // that follow: joined to 02:00, the 02 would become part of the escape.
  struct Case {
    const char* text;
    std::int64_t unix_seconds;
    std::uint32_t nanos;
    std::int32_t offset;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, 0},
      {"2024-07-15T12:30:00+03:00", 1721035800, 0, 3 * 3600},
      {"2024-07-15t12:30:00-05:30", 1721066400, 0, -(5 * 3600 + 1800)},
      {"2024-07-15 09:30:00.5UTC", 1721035800, 500'000'000, 0},
      {"2024-07-15T09:30:00.123456789123z", 1721035800, 123'456'789, 0},
      {"2024-02-29T23:59:59.000001utc", 1709251199, 1000, 0},
      {"1969-12-31T23:59:59.9Z", -1, 900'000'000, 0},
      {"2024-07-15T07:00:00\xE2\x88\x92" "02:00", 1721034000, 0, -2 * 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = DateTime::parse_rfc3339(c.text);
    ASSERT_TRUE(t.has_value()) << t.error();
    EXPECT_EQ(t->nanos, c.nanos);
    EXPECT_EQ(t->offset_seconds, c.offset);
    EXPECT_EQ(t->unix_seconds, c.unix_seconds);
  }
}

// The texts fail at different steps: a missing time or offset, a field out of range, a dot without
// digits, an offset without its colon, a trailing space, an unknown zone name. The last one ends
// inside the three-byte minus sign. 2023-02-29 fails, while the leap day of 2024 is accepted in
// the test above.
TEST(DateTimeTest, RefusesMalformedText) {
  for (const char* text : {"", "2024-07-15", "2024-07-15T12:30:00", "2024-07-15T12:30:00+24:00",
                           "2024-02-30T00:00:00Z", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
                           "2024-07-15T24:00:00Z", "2024-07-15T12:30:00.Z", "2024-07-15T12:30:00+0300",
                           "2024-07-15X12:30:00Z", "2024-07-15T12:30:00Z ", "24-07-15T12:30:00Z",
                           "2024-07-15T12:30:61Z", "2024-07-15T12:60:00Z", "2024-07-15T12:30:00GMT",
                           "2024-07-15T12:30:00\xE2\x88"}) {
    EXPECT_FALSE(DateTime::parse_rfc3339(text).has_value()) << text;
  }
}

TEST(DateTimeTest, ReadsALeapSecondAsTheLastInstantOfItsMinute) {
  // 2016-12-31T23:59:59.999999999Z, however the leap second is written.
  constexpr std::int64_t kLastSecondOf2016 = 1483228799;
  // nanos has no column, since each row must give 999,999,999 whatever fraction it carries. The
  // offset rows reach the same second: 02:59:59 less three hours and 18:29:59 plus five and a half
  // are both 23:59:59 UTC.
  struct Case {
    const char* text;
    std::int64_t unix_seconds;
    std::int32_t offset;
  } cases[] = {
      {"2016-12-31T23:59:60Z", kLastSecondOf2016, 0},
      {"2016-12-31T23:59:60.5Z", kLastSecondOf2016, 0},
      {"2016-12-31T23:59:60.000Z", kLastSecondOf2016, 0},
      {"2016-12-31t23:59:60.999999999999UTC", kLastSecondOf2016, 0},
      {"2017-01-01T02:59:60+03:00", kLastSecondOf2016, 3 * 3600},
      {"2016-12-31T18:29:60.25-05:30", kLastSecondOf2016, -(5 * 3600 + 1800)},
      // Any minute may end in one, on any date: the text alone cannot tell which are real.
      {"2024-07-15T12:30:60Z", 1721046659, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = DateTime::parse_rfc3339(c.text);
    ASSERT_TRUE(t.has_value()) << t.error();
    EXPECT_EQ(t->unix_seconds, c.unix_seconds);
    EXPECT_EQ(t->nanos, 999'999'999u);
    EXPECT_EQ(t->offset_seconds, c.offset);
  }
  // It sorts after every stamp of its minute's last second and before the next minute.
  const DateTime leap = *DateTime::parse_rfc3339("2016-12-31T23:59:60.1Z");
  EXPECT_LT(*DateTime::parse_rfc3339("2016-12-31T23:59:59.9Z"), leap);
  // This stamp equals the leap second in all three fields, so a strict less-than would fail.
  EXPECT_LE(*DateTime::parse_rfc3339("2016-12-31T23:59:59.999999999Z"), leap);
  EXPECT_LT(leap, *DateTime::parse_rfc3339("2017-01-01T00:00:00Z"));
  EXPECT_EQ(leap.to_rfc3339(), "2016-12-31T23:59:59.999999999Z");
  EXPECT_EQ(DateTime::parse_rfc3339("2017-01-01T02:59:60+03:00")->to_rfc3339(), "2017-01-01T02:59:59.999999999+03:00");
}

TEST(DateTimeTest, WritesFewestFractionDigitsAndChosenUtcForm) {
  // The row at -00:30 asks for plus_zero and still keeps its own offset, as the style matters only
  // when the offset is zero.
  struct Case {
    const char* in;
    UtcStyle style;
    const char* out;
  } cases[] = {
      {"2024-07-15T12:30:00Z", UtcStyle::z, "2024-07-15T12:30:00Z"},
      {"2024-07-15T12:30:00Z", UtcStyle::plus_zero, "2024-07-15T12:30:00+00:00"},
      {"2024-07-15T12:30:00.5Z", UtcStyle::z, "2024-07-15T12:30:00.500Z"},
      {"2024-07-15T12:30:00.0005Z", UtcStyle::z, "2024-07-15T12:30:00.000500Z"},
      {"2024-07-15T12:30:00.000000001Z", UtcStyle::z, "2024-07-15T12:30:00.000000001Z"},
      {"2024-07-15T12:30:00.000Z", UtcStyle::z, "2024-07-15T12:30:00Z"},
      {"2024-07-15 12:30:00+03:00", UtcStyle::z, "2024-07-15T12:30:00+03:00"},
      {"2024-01-01T00:30:00-00:30", UtcStyle::plus_zero, "2024-01-01T00:30:00-00:30"},
      {"0001-01-01T00:00:00Z", UtcStyle::z, "0001-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.123456789+05:45", UtcStyle::z, "9999-12-31T23:59:59.123456789+05:45"},
      {"2024-02-29T09:05:07.25-12:00", UtcStyle::plus_zero, "2024-02-29T09:05:07.250-12:00"},
  };
  for (const auto& c : cases) {
    auto t = DateTime::parse_rfc3339(c.in);
    ASSERT_TRUE(t.has_value()) << c.in;
    EXPECT_EQ(t->to_rfc3339(c.style), c.out);
  }
}

TEST(DateTimeTest, EpochConversionsAndOrdering) {
  // -1 ms is second -1 plus 999 ms forward, and unix_millis turns it back into -1.
  const DateTime a = DateTime::from_unix_millis(-1);
  EXPECT_EQ(a.unix_seconds, -1);
  EXPECT_EQ(a.nanos, 999'000'000u);
  EXPECT_EQ(a.unix_millis(), -1);
  EXPECT_EQ(DateTime::from_unix_nanos(1'500'000'000).to_rfc3339(), "1970-01-01T00:00:01.500Z");
  const DateTime cairo = *DateTime::parse_rfc3339("2024-07-15T15:00:00+03:00");
  const DateTime utc = *DateTime::parse_rfc3339("2024-07-15T12:00:00Z");
  // 15:00 at +03:00 is 12:00 UTC, so the instants agree, but equality also compares the offset.
  EXPECT_TRUE(cairo.same_instant(utc));
  EXPECT_NE(cairo, utc);
  // The local clock reads later than 12:00, yet the instant is 11:59:59 UTC, one second earlier.
  EXPECT_LT(*DateTime::parse_rfc3339("2024-07-15T14:59:59+03:00"), utc);
}

}  // namespace
}  // namespace velto
