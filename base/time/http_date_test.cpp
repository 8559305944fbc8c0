/*
 * Tests parse_http_date and format_http_date with tables of text and epoch seconds, covering the
 * accepted forms, near misses and the written form. The last part sends seconds through both
 * functions and expects the same number back.
 */
#include "base/time/http_date.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto {
namespace {

// Expected epoch seconds from Python's email.utils and calendar.timegm.
TEST(HttpDateTest, ReadsTheThreeForms) {
  // The first four rows are one instant in the three forms, with the asctime day both space-padded
  // and zero-padded. 01-Jan-70 and 31-Dec-69 are the two ends of the two-digit range: 1970 and
  // 2069, a hundred years less one second apart.
  struct Case {
    std::string_view text;
    std::int64_t unix_seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Sun Nov 06 08:49:37 1994", 784111777},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Wed, 31 Dec 1969 23:59:59 GMT", -1},
      {"Tue, 29 Feb 2000 00:00:00 GMT", 951782400},
      {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
      {"Mon Jul 15 09:00:00 2024", 1721034000},
      {"Monday, 15-Jul-24 09:00:00 GMT", 1721034000},
      // Two-digit years: 70..99 are the 1900s, 00..69 the 2000s.
      {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
      {"Saturday, 01-Jan-00 00:00:00 GMT", 946684800},
      {"Tuesday, 31-Dec-69 23:59:59 GMT", 3155759999},
      // A leap second reads as the last second of its day.
      {"Sat, 31 Dec 2016 23:59:60 GMT", 1483228799},
      // The day name is not checked against the date.
      {"Mon, 06 Nov 1994 08:49:37 GMT", 784111777},
  };
  for (const auto& c : cases) {
    const auto t = parse_http_date(c.text);
    // Stops the test on a failed parse, since the next lines dereference t.
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(t->unix_seconds, c.unix_seconds) << c.text;
    EXPECT_EQ(t->nanos, 0u);
    EXPECT_EQ(t->offset_seconds, 0);
  }
}

TEST(HttpDateTest, RefusesEverythingElse) {
  // The row with a null character gives its length, 30, because a view built from the plain
  // literal would stop at the null and hold a valid date of 29 characters. Others mix two forms,
  // such as a full day name with the four-digit layout, or give second 60 at 08:49, which is
  // accepted only at 23:59.
  const std::string_view bad[] = {
      "",
      "Sun, 06 Nov 1994 08:49:37 UTC",
      "Sun, 06 Nov 1994 08:49:37 gmt",
      "Sun, 06 Nov 1994 08:49:37 +0000",
      "sun, 06 Nov 1994 08:49:37 GMT",
      "Sun, 06 nov 1994 08:49:37 GMT",
      "Sun, 06 NOV 1994 08:49:37 GMT",
      "Sux, 06 Nov 1994 08:49:37 GMT",
      "Sun, 6 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 94 08:49:37 GMT",
      "Sun, 06 Nov 1994 8:49:37 GMT",
      "Sun, 06 Nov 1994 08:49 GMT",
      "Sun,  06 Nov 1994 08:49:37 GMT",
      "Sun 06 Nov 1994 08:49:37 GMT",
      " Sun, 06 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 08:49:37 GMT ",
      std::string_view("Sun, 06 Nov 1994 08:49:37 GMT\0", 30),
      "Sun, +6 Nov 1994 08:49:37 GMT",
      "Sun, 00 Nov 1994 08:49:37 GMT",
      "Sun, 31 Nov 1994 08:49:37 GMT",
      "Wed, 29 Feb 2023 08:49:37 GMT",
      "Sun, 06 Nov 1994 24:00:00 GMT",
      "Sun, 06 Nov 1994 08:60:00 GMT",
      "Sun, 06 Nov 1994 08:49:60 GMT",
      "Sun, 06 Nov 1994 23:59:61 GMT",
      "Sunday, 06 Nov 1994 08:49:37 GMT",
      "Sun, 06-Nov-94 08:49:37 GMT",
      "Sunday, 06-Nov-1994 08:49:37 GMT",
      "Sunday, 6-Nov-94 08:49:37 GMT",
      "Sunday, 06-Nov-94 08:49:37",
      "Sun Nov 6 08:49:37 1994",
      "Sun Nov  6 08:49:37 94",
      "Sun Nov  6 08:49:37 1994 GMT",
      "Sunday Nov  6 08:49:37 1994",
      "Sun Nov   6 08:49:37 1994",
      "Sun Nov  x 08:49:37 1994",
      "1994-11-06T08:49:37Z",
      "784111777",
  };
  for (std::string_view text : bad) EXPECT_FALSE(parse_http_date(text).has_value()) << "'" << text << "'";
}

TEST(HttpDateTest, WritesImfFixdate) {
  // 253402300800 is the first second of year 10000 and comes out as the second before it. The
  // lowest int64 comes out as the first second of year 0.
  struct Case {
    std::int64_t unix_seconds;
    std::string_view text;
  } cases[] = {
      {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {-1, "Wed, 31 Dec 1969 23:59:59 GMT"},
      {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
      {1721034000, "Mon, 15 Jul 2024 09:00:00 GMT"},
      {253402300799, "Fri, 31 Dec 9999 23:59:59 GMT"},
      // Out of the four-digit years: the nearest instant that can be written.
      {253402300800, "Fri, 31 Dec 9999 23:59:59 GMT"},
      {std::numeric_limits<std::int64_t>::max(), "Fri, 31 Dec 9999 23:59:59 GMT"},
      {std::numeric_limits<std::int64_t>::min(), "Sat, 01 Jan 0000 00:00:00 GMT"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_http_date(c.unix_seconds), c.text) << c.unix_seconds;

  // The values are the first second of year 0, the last second of 1969-12-30, the last second of
  // 28 February 2024, with the leap day next, and the start of 2100.
  for (std::int64_t s : {std::int64_t{-62'167'219'200}, std::int64_t{-86'401}, std::int64_t{1'709'164'799},
                         std::int64_t{4'102'444'800}}) {
    const auto back = parse_http_date(format_http_date(s));
    ASSERT_TRUE(back.has_value()) << s;
    EXPECT_EQ(back->unix_seconds, s);
  }
}

}  // namespace
}  // namespace velto
