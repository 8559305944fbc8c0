// Branch time: the branch's time zone and the print and display time formats.
//
// Every time shown or printed is in the branch's zone (kv "branch_tz"; "Africa/Cairo" when none is
// stored or it names no zone, with one "timefmt.fallback_tz" report per process). Patterns are
// strftime-style with the directives %I %H %M %S %p %b %-d %d %m %Y; any other character is
// copied. Arabic replaces only the AM/PM marker and the month name; digits stay ASCII.
// A stamp that is not RFC 3339 comes back unchanged. Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/time/zone.h"

namespace velto::sqlite {
class Connection;
}  // namespace velto::sqlite

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::print {

// The four display styles, in wire order.
enum class TimeStyle : std::uint8_t { time = 0, date = 1, date_time = 2, receipt = 3 };

std::string_view time_style_pattern(TimeStyle style);

TimeZone branch_tz(store::Store& store);
// The same read on a connection the caller holds (inside its own transaction).
TimeZone branch_tz_on(sqlite::Connection& conn);
// Keeps `name` as kv "branch_tz" when it is a known IANA zone other than the one stored; an
// unknown or empty name, or the same name, changes nothing. A store failure is dropped.
void save_branch_tz(store::Store& store, std::string_view name);
// Formats a wall time of a zone with `pattern` in `language`.
std::string format_local(const LocalDateTime& local, std::string_view pattern, std::string_view language);
// The zone whose exact IANA name is the string member "timezone" of an object (a settings
// record); none when the value is not an object, the member is missing or not a string, or the
// name is unknown.
std::optional<TimeZone> json_timezone_field(const json::Value& value);

std::string format_time_in_tz(const TimeZone& zone, std::string_view stamp, std::string_view pattern,
                              std::string_view language);
// A stamp shown in the branch's zone with one of the display styles, in `language`.
std::string format_branch_time(store::Store& store, std::string_view stamp, TimeStyle style,
                               std::string_view language);

}  // namespace velto::print
