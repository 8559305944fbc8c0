#include "rules/business_date.h"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "base/time/civil.h"

namespace velto::rules {
namespace {

std::int64_t day_number(const LocalDate& d) { return civil::days_from_civil(d.year, d.month, d.day); }

// None past the int32 year range.
std::optional<LocalDate> date_of_day_number(std::int64_t days) {
  const civil::Date c = civil::civil_from_days(days);
  if (c.year < std::numeric_limits<std::int32_t>::min() || c.year > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return LocalDate{static_cast<std::int32_t>(c.year), c.month, c.day};
}

}  // namespace

LocalDate local_date_in(const TimeZone& zone, const DateTime& instant) {
  const LocalDateTime l = zone.local_of(instant);
  return LocalDate{l.year, l.month, l.day};
}

DateTime local_day_start(const TimeZone& zone, const LocalDate& date) {
  // Clocks that jump forward at midnight skip 00:00 (and sometimes the whole first hour), so
  // the day starts at the first of these wall times that exists; in a repeated hour the
  // earlier instant counts.
  static constexpr std::array<std::array<std::uint32_t, 2>, 4> kProbes{{{0, 0}, {0, 30}, {1, 0}, {1, 30}}};
  for (const auto& [hour, minute] : kProbes) {
    const LocalDateTime wall{date.year, date.month, date.day, hour, minute, 0, 0};
    const std::vector<DateTime> found = zone.instants_of(wall);
    if (!found.empty()) return found.front().with_offset(0);
  }
  DateTime utc_midnight;
  utc_midnight.unix_seconds = day_number(date) * 86400;
  return utc_midnight;
}

BusinessDayBounds business_day_bounds(const TimeZone& zone, const LocalDate& date) {
  BusinessDayBounds b;
  b.start = local_day_start(zone, date);
  if (const auto next = date_of_day_number(day_number(date) + 1)) {
    b.end = local_day_start(zone, *next);
  } else {
    b.end = b.start;
    b.end.unix_seconds += 86400;
  }
  return b;
}

LocalDate start_of_week(const LocalDate& date) {
  const std::int64_t days = day_number(date);
  // weekday: 0 Sunday .. 6 Saturday; Saturday steps back 0 days, Sunday 1, ... Friday 6.
  const unsigned back = (civil::weekday_from_days(days) + 1) % 7;
  return date_of_day_number(days - back).value_or(date);
}

std::string date_code_yymmdd(const TimeZone& zone, const DateTime& instant) {
  const LocalDate d = local_date_in(zone, instant);
  std::int32_t yy = d.year % 100;
  if (yy < 0) yy += 100;
  return fmt::format("{:02}{:02}{:02}", yy, d.month, d.day);
}

}  // namespace velto::rules
