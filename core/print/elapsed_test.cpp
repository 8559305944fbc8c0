/*
 * Checks the waiting-time text against a fixed `now`, covering truncation, offsets, future
 * instants and unreadable text.
 */
#include "core/print/elapsed.h"

#include <gtest/gtest.h>

#include "core/print/display_format.h"

namespace velto::print {
namespace {

TEST(ElapsedSince, CompactTextOfTheTimeWaited) {
  const DateTime now = *DateTime::parse_rfc3339("2026-12-18T12:00:00Z");
  struct Case {
    const char* since;
    const char* locale;
    const char* want;
  } cases[] = {
      {"2026-12-18T11:59:01Z", "en", "0m"},           // 59 s
      {"2026-12-18T10:59:00Z", "en", "1h 01m"},       // 61 min
      {"2026-12-18T12:59:00+02:00", "en", "1h 01m"},  // the same instant at another offset
      {"2026-12-17T11:00:00Z", "en", "1d 01h"},       // 25 h
      {"2026-12-18T12:00:30Z", "en", "0m"},           // in the future
      {"yesterday", "en", "0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_elapsed_since(c.since, now, c.locale), c.want) << c.since;
  // 10:59 to 12:00 is 61 minutes, or 3660 seconds. The expected text comes from the duration
  // formatter itself, so this checks that the locale is passed on, not the Arabic wording.
  EXPECT_EQ(format_elapsed_since("2026-12-18T10:59:00Z", now, "ar-EG"), format_duration_compact(3660, "ar"));
}

}  // namespace
}  // namespace velto::print
