// Times as the core writes them (RFC 3339: "2026-03-01T10:00:00Z", any fraction, "Z" or an offset)
// read as instants, and the wall clock the screens read "now" from.
//
// | text                              | instant                                  |
// |-----------------------------------|------------------------------------------|
// | 2026-03-01T10:00:00Z              | that second, UTC                         |
// | 2026-03-01T10:00:00.5+01:00       | 09:00:00.5 UTC (fractions up to 9 digits |
// |                                   | kept, further digits ignored)            |
// | "t" or " " between date and time, | accepted; "z" too                        |
// | no zone, a bad field, empty       | none                                     |
//
// Instants are nanoseconds since 1970-01-01T00:00:00Z (years 1678..2261 fit).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace velto::ui::frame {

class ManualTimerSource;

using Instant = qint64;
inline constexpr qint64 kNanosPerMs = 1000000;
inline constexpr qint64 kNanosPerSecond = 1000000000;
inline constexpr qint64 kNanosPerMinute = 60 * kNanosPerSecond;

std::optional<Instant> parse_instant(QStringView text);
Instant instant_of(const QDateTime& time);
QDateTime date_time_of(Instant instant);

// Orders two times as instants; a text that does not read comes after one that does; equal
// instants (and two unreadable texts) fall back to the texts themselves. Negative, 0, positive.
int compare_times(const QString& a, const QString& b);

// The wall clock of the screens: UTC now. The product's is the system clock; a test's follows a
// manual timer source from a fixed start, so moving the timers moves the clock.
using WallClock = std::function<QDateTime()>;
WallClock system_wall_clock();
// The system clock's UTC now, as system_wall_clock answers it: for the product's own clocks and
// the fallbacks of screens made without one.
QDateTime system_utc_now();
WallClock manual_wall_clock(const ManualTimerSource* timers, const QDateTime& start);

}  // namespace velto::ui::frame
