/*
 * Turns time texts into nanosecond counts since 1970, orders two such texts, and makes the clocks
 * that answer the current UTC time. parse_instant reads fixed positions up to the seconds, then
 * moves an index over the fraction and the zone, and returns none when a field does not fit.
 * compare_times rests on it, while instant_of and date_time_of convert from and to QDateTime at
 * millisecond resolution.
 */
#include "frame/instant.h"

#include <QPointer>

#include "frame/timer_source.h"

namespace velto::ui::frame {
namespace {

// Reads `count` ASCII digits at `at`; -1 when one is not a digit.
int digits(QStringView text, qsizetype at, int count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = text[at + i];
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
qint64 days_from_civil(qint64 y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day comes last and needs no special case. 2026-03-01
  // gives era 5, yoe 26, doy 0 and doe 9496: 730485 + 9496 - 719468 = 20513 days.
  y -= m <= 2;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<qint64>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<Instant> parse_instant(QStringView text) {
  const int year = digits(text, 0, 4);
  // The size test must precede the indexing: 19 characters reach the seconds and one more is the
  // shortest zone. The year range keeps the nanosecond count within 64 bits.
  if (year < 1678 || year > 2261 || text.size() < 20 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  const QChar sep = text[10];
  if (sep != u'T' && sep != u't' && sep != u' ') return std::nullopt;
  const int hour = digits(text, 11, 2);
  const int minute = digits(text, 14, 2);
  const int second = digits(text, 17, 2);
  if (text[13] != u':' || text[16] != u':') return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return std::nullopt;
  // Fields that digits refused are -1 and fail here. Second 60 admits a leap second, so 23:59:60
  // equals the next midnight.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return std::nullopt;
  qsizetype at = 19;
  qint64 nanos = 0;
  if (at < text.size() && text[at] == u'.') {
    ++at;
    int n = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
      if (n < 9) nanos = nanos * 10 + (text[at].unicode() - u'0');
      ++n;
      ++at;
    }
    if (n == 0) return std::nullopt;
    // Scales a short fraction up to nanoseconds: ".5" leaves 5, and eight more tens make
    // 500000000.
    for (int i = n; i < 9; ++i) nanos *= 10;
  }
  if (at >= text.size()) return std::nullopt;
  qint64 offset_minutes = 0;
  const QChar zone = text[at];
  if (zone == u'Z' || zone == u'z') {
    ++at;
  } else if (zone == u'+' || zone == u'-') {
    const int oh = digits(text, at + 1, 2);
    const int om = digits(text, at + 4, 2);
    // Testing om first proves the text reaches past the colon, so reading at + 3 stays in range.
    if (oh < 0 || oh > 23 || om < 0 || om > 59 || text[at + 3] != u':') return std::nullopt;
    offset_minutes = (oh * 60 + om) * (zone == u'+' ? 1 : -1);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  const qint64 secs = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                      hour * 3600 + minute * 60 + second - offset_minutes * 60;
  return secs * kNanosPerSecond + nanos;
}

Instant instant_of(const QDateTime& time) { return time.toMSecsSinceEpoch() * kNanosPerMs; }

QDateTime date_time_of(Instant instant) {
  qint64 ms = instant / kNanosPerMs;
  // Division rounds toward zero, so instants before 1970 need a step down: -1 ns becomes -1 ms,
  // not 0.
  if (instant % kNanosPerMs < 0) --ms;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

int compare_times(const QString& a, const QString& b) {
  const auto x = parse_instant(a);
  const auto y = parse_instant(b);
  if (x && y && *x != *y) return *x < *y ? -1 : 1;
  if (x.has_value() != y.has_value()) return x ? -1 : 1;
  return QString::compare(a, b);
}

QDateTime system_utc_now() { return QDateTime::currentDateTimeUtc(); }

WallClock system_wall_clock() {
  return [] { return system_utc_now(); };
}

WallClock manual_wall_clock(const ManualTimerSource* timers, const QDateTime& start) {
  // The clock may outlive its timers; once they are gone it answers the start time again.
  QPointer<const ManualTimerSource> source(timers);
  const QDateTime base = start.toUTC();
  return [source, base] { return source ? base.addMSecs(source->now_ms()) : base; };
}

}  // namespace velto::ui::frame
