// TimeZone: IANA zone rules from the system's tzdata (through date/tz), and local wall times.
//
// `locate` takes an exact, case-sensitive IANA name or link name ("Africa/Cairo", "Egypt",
// "UTC"); unknown names give none, and it never throws. The zone table is read once, on
// first use; after that `locate` is a lookup. A TimeZone is a small handle to rules that live
// for the whole program: copy it freely and use it from any thread.
//
// Rules come from /usr/share/zoneinfo as compiled there. A zone file lists its transitions up
// to some year (2037 for the usual "fat" files) and ends with the zone's ongoing rule as a POSIX
// TZ string (see posix_tz.h); from the last listed transition on, that rule decides, so the
// clock changes go on past 2037. A file without a usable rule keeps its last offset for ever.
// Instants beyond about the year 30'000 are answered as at that bound.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/time/datetime.h"

namespace date {
class time_zone;
}

namespace velto {

namespace detail {
struct ZoneTail;  // zone.cpp: a zone's rule past its last listed transition
}

// A civil date and time of day, without a zone or offset.
struct LocalDateTime {
  std::int32_t year = 0;
  std::uint32_t month = 0;   // 1..12
  std::uint32_t day = 0;     // 1..31
  std::uint32_t hour = 0;    // 0..23
  std::uint32_t minute = 0;  // 0..59
  std::uint32_t second = 0;  // 0..59
  std::uint32_t nanos = 0;   // 0..999'999'999

  // Field order is chronological order.
  auto operator<=>(const LocalDateTime&) const = default;
  bool operator==(const LocalDateTime&) const = default;
};

class TimeZone {
 public:
  // Exact, case-sensitive IANA name; link names allowed; no trimming; none when unknown.
  static std::optional<TimeZone> locate(std::string_view name);

  // The name as located (a link keeps its own name).
  std::string_view name() const;

  // Seconds east of UTC in force at that instant.
  std::int32_t offset_at(std::int64_t unix_seconds) const;

  // The same instant, carrying this zone's offset at that instant.
  DateTime at(const DateTime& instant) const;

  // The wall time in this zone at that instant.
  LocalDateTime local_of(const DateTime& instant) const;

  // The instants that show `local` on a wall clock in this zone: none inside a gap (or for
  // fields that name no valid date and time), one, or two inside an overlap (earlier first).
  // Each carries the offset in force at it.
  std::vector<DateTime> instants_of(const LocalDateTime& local) const;

  bool operator==(const TimeZone& other) const { return zone_ == other.zone_; }

 private:
  TimeZone(const date::time_zone* zone, const detail::ZoneTail* tail) : zone_(zone), tail_(tail) {}
  const date::time_zone* zone_;
  const detail::ZoneTail* tail_;  // null when the zone file has no usable rule past its last transition
};

// The civil fields of `t` at its own offset.
LocalDateTime local_of_offset(const DateTime& t);

}  // namespace velto
