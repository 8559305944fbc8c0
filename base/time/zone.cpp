#include "base/time/zone.h"

#include "base/time/civil.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace velto {
namespace {

// Zone files hold no transitions this far out, so queries beyond it are answered at the
// bound; that keeps date/tz's own offset arithmetic far from overflow (its range ends
// near the year 32767).
constexpr std::int64_t kQueryLimit = 900'000'000'000;  // about the year 30'000

std::int64_t clamp_query(std::int64_t s) { return std::clamp(s, -kQueryLimit, kQueryLimit); }

using civil::days_from_civil;
using civil::days_in_month;
using civil::floor_div;

LocalDateTime local_from_seconds(std::int64_t secs, std::uint32_t nanos) {
  const std::int64_t days = floor_div(secs, 86400);
  std::int64_t rem = secs % 86400;
  if (rem < 0) rem += 86400;
  const civil::Date c = civil::civil_from_days(days);
  LocalDateTime l;
  // Only instants hundreds of millions of years away reach past int32 years.
  l.year = static_cast<std::int32_t>(std::clamp<std::int64_t>(c.year, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  l.month = c.month;
  l.day = c.day;
  l.hour = static_cast<std::uint32_t>(rem / 3600);
  l.minute = static_cast<std::uint32_t>(rem / 60 % 60);
  l.second = static_cast<std::uint32_t>(rem % 60);
  l.nanos = nanos;
  return l;
}

}  // namespace

std::optional<TimeZone> TimeZone::locate(std::string_view name) {
  // "localtime" is the host's own setting linked into the folder, not an IANA name.
  if (name.empty() || name == "localtime") return std::nullopt;
  try {
    // The table is read once, guarded by this static (an initialiser that throws is retried on
    // the next call). Going through our own guard also lets ThreadSanitizer see the ordering,
    // which it cannot see inside the uninstrumented date/tz library.
    [[maybe_unused]] static const date::tzdb& db = date::get_tzdb();
    const date::time_zone* zone = date::locate_zone(name);
    // Reads the zone file now, so that a damaged file fails here rather than in a later query.
    (void)zone->get_info(date::sys_seconds{});
    return TimeZone(zone);
  } catch (...) {
    return std::nullopt;
  }
}

std::string_view TimeZone::name() const { return zone_->name(); }

std::int32_t TimeZone::offset_at(std::int64_t unix_seconds) const {
  const date::sys_seconds t{std::chrono::seconds{clamp_query(unix_seconds)}};
  return static_cast<std::int32_t>(zone_->get_info(t).offset.count());
}

DateTime TimeZone::at(const DateTime& instant) const {
  return instant.with_offset(offset_at(instant.unix_seconds));
}

LocalDateTime TimeZone::local_of(const DateTime& instant) const { return local_of_offset(at(instant)); }

std::vector<DateTime> TimeZone::instants_of(const LocalDateTime& local) const {
  std::vector<DateTime> out;
  if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > days_in_month(local.year, local.month) ||
      local.hour > 23 || local.minute > 59 || local.second > 59 || local.nanos > 999'999'999) {
    return out;
  }
  // Within int64 for every int32 year (about 6.8e16 seconds at most).
  const std::int64_t secs = days_from_civil(local.year, local.month, local.day) * 86400 +
                            std::int64_t{local.hour} * 3600 + std::int64_t{local.minute} * 60 + local.second;
  const date::local_seconds query{std::chrono::seconds{clamp_query(secs)}};
  const date::local_info info = zone_->get_info(query);
  auto add = [&](const date::sys_info& si) {
    DateTime t;
    t.offset_seconds = static_cast<std::int32_t>(si.offset.count());
    t.unix_seconds = secs - t.offset_seconds;
    t.nanos = local.nanos;
    out.push_back(t);
  };
  switch (info.result) {
    case date::local_info::unique:
      add(info.first);
      break;
    case date::local_info::ambiguous:
      // `first` is the rule before the transition: the larger offset, so the earlier instant.
      add(info.first);
      add(info.second);
      if (out[1] < out[0]) std::swap(out[0], out[1]);
      break;
    case date::local_info::nonexistent:
      break;
  }
  return out;
}

LocalDateTime local_of_offset(const DateTime& t) {
  std::int64_t secs = 0;
  if (__builtin_add_overflow(t.unix_seconds, std::int64_t{t.offset_seconds}, &secs)) {
    secs = t.offset_seconds > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return local_from_seconds(secs, t.nanos);
}

}  // namespace velto
