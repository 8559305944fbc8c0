// Business dates: a branch keeps its books by its own local calendar.
//
// A business day runs from the first instant of a local date to the first instant of the
// next (no cut-over hour); a week starts on Saturday. Every rule takes the branch's IANA zone
// as an argument and reads no clock. Instants come back in UTC (offset 0).
//
// Dates must be real calendar dates; at the very ends of the year range a day with no
// following date is taken as 24 hours long.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "base/time/datetime.h"
#include "base/time/zone.h"

namespace velto::rules {

// A Gregorian calendar date without a zone.
struct LocalDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1..12
  std::uint32_t day = 1;    // 1..31

  auto operator<=>(const LocalDate&) const = default;
  bool operator==(const LocalDate&) const = default;
};

struct BusinessDayBounds {
  DateTime start;  // included
  DateTime end;    // excluded

  bool operator==(const BusinessDayBounds&) const = default;
};

// The local date of the instant in the zone.
LocalDate local_date_in(const TimeZone& zone, const DateTime& instant);

// The first instant of the date in the zone: the earliest of the first of local 00:00, 00:30,
// 01:00, 01:30 that exists that day; 00:00 of the date read as UTC when none does.
DateTime local_day_start(const TimeZone& zone, const LocalDate& date);

// [local_day_start(date), local_day_start(date + 1 day)): 23 or 25 hours across a clock change.
BusinessDayBounds business_day_bounds(const TimeZone& zone, const LocalDate& date);

// The nearest Saturday on or before the date.
LocalDate start_of_week(const LocalDate& date);

// The local date of the instant as "%y%m%d" (2026-03-09 gives "260309").
std::string date_code_yymmdd(const TimeZone& zone, const DateTime& instant);

}  // namespace velto::rules
