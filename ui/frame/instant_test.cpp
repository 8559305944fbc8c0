// Times read as instants, compared as instants, and the manual wall clock.
#include "frame/instant.h"

#include <gtest/gtest.h>

#include "frame/timer_source.h"

namespace velto::ui::frame {
namespace {

TEST(InstantTest, ReadsTheCoresTimesAndRefusesTheRest) {
  // 20513 days of 86400 seconds, plus 36000 for ten o'clock.
  const Instant ten = 1772359200LL * kNanosPerSecond;  // 2026-03-01T10:00:00Z
  // The first rows write one instant in several ways; -05:30 is -330 minutes, and subtracting that
  // moves 04:30 to 10:00. Among the refused rows, the text without a zone has 19 characters, one
  // too few, and "+0100" runs out of characters where the minutes after a colon are read.
  const struct {
    const char* text;
    std::optional<Instant> instant;
  } cases[] = {
      {"2026-03-01T10:00:00Z", ten},
      {"2026-03-01t10:00:00z", ten},
      {"2026-03-01 10:00:00Z", ten},
      {"2026-03-01T11:00:00+01:00", ten},
      {"2026-03-01T04:30:00-05:30", ten},
      {"2026-03-01T10:00:00.5Z", ten + kNanosPerSecond / 2},
      {"2026-03-01T10:00:00.123456789123Z", ten + 123456789},
      {"2024-02-29T00:00:00Z", 1709164800LL * kNanosPerSecond},
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2026-03-01T10:00:00", std::nullopt},
      {"2026-03-01T10:00:00.Z", std::nullopt},
      {"2026-03-01T24:00:00Z", std::nullopt},
      {"2026-13-01T10:00:00Z", std::nullopt},
      {"2026-03-01T10:00:00Zx", std::nullopt},
      {"2026-03-01T10:00:00+0100", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  // Printing the text names the row that failed.
  for (const auto& c : cases) EXPECT_EQ(parse_instant(QString::fromUtf8(c.text)), c.instant) << c.text;
  EXPECT_EQ(date_time_of(ten), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
  // Whole milliseconds survive the round trip exactly; a finer part would be dropped by
  // date_time_of.
  EXPECT_EQ(instant_of(date_time_of(ten + 7 * kNanosPerMs)), ten + 7 * kNanosPerMs);
}

TEST(InstantTest, ComparesAsInstantsWithTheTextForTies) {
  // As texts these order the other way round.
  EXPECT_LT(compare_times("2026-03-01T10:00:00Z", "2026-03-01T10:00:00.5Z"), 0);
  // With its offset taken off, the first time is 09:30 UTC, although its text sorts later.
  EXPECT_LT(compare_times("2026-03-01T10:30:00+01:00", "2026-03-01T10:00:00Z"), 0);
  EXPECT_GT(compare_times("2026-03-01T10:00:00.5Z", "2026-03-01T10:00:00Z"), 0);
  // One instant written two ways: the text decides, so the order is stable.
  EXPECT_LT(compare_times("2026-03-01T10:00:00+00:00", "2026-03-01T10:00:00Z"), 0);
  EXPECT_EQ(compare_times("2026-03-01T10:00:00Z", "2026-03-01T10:00:00Z"), 0);
  // Unreadable after readable, whichever side it is on.
  EXPECT_GT(compare_times("soon", "2026-03-01T10:00:00Z"), 0);
  EXPECT_LT(compare_times("2026-03-01T10:00:00Z", "soon"), 0);
}

TEST(InstantTest, TheManualClockMovesWithItsTimers) {
  ManualTimerSource timers;
  const QDateTime start(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  const WallClock now = manual_wall_clock(&timers, start);
  EXPECT_EQ(now(), start);
  // Going past a full hour makes the expected time 11:01, so the carry from minutes to hours is
  // covered too.
  timers.advance(std::chrono::minutes(61));
  EXPECT_EQ(now(), start.addSecs(61 * 60));
}

}  // namespace
}  // namespace velto::ui::frame
