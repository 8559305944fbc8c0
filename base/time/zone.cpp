#include "base/time/zone.h"

#include "base/time/civil.h"
#include "base/time/posix_tz.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velto {
namespace {

// Zone files hold no transitions this far out, so queries beyond it are answered at the
// bound; that keeps date/tz's own offset arithmetic far from overflow (its range ends
// near the year 32767).
constexpr std::int64_t kQueryLimit = 900'000'000'000;  // about the year 30'000

std::int64_t clamp_query(std::int64_t s) { return std::clamp(s, -kQueryLimit, kQueryLimit); }


LocalDateTime local_from_seconds(std::int64_t secs, std::uint32_t nanos) {
  const std::int64_t days = civil::floor_div(secs, 86400);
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

// The zone's rule past the last transition its file lists.
struct detail::ZoneTail {
  std::int64_t from;  // the last transition; the rule holds from it on
  PosixTz rule;
};

namespace {

// The folder date/tz reads the zone files from.
constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo/";

// Larger than any zone file (the largest are a few kilobytes).
constexpr std::streamsize kZoneFileLimit = 1 << 20;

// The tail of a zone: none when its file has no usable footer, or when the footer disagrees with
// the file at the last transition (then the last offset keeps holding, as before).
std::unique_ptr<const detail::ZoneTail> read_tail(const date::time_zone& zone) {
  std::ifstream in(std::string(kZoneFolder) + std::string(zone.name()), std::ios::binary);
  if (!in) return nullptr;
  std::string bytes(static_cast<std::size_t>(kZoneFileLimit), '\0');
  in.read(bytes.data(), kZoneFileLimit);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const std::optional<std::string_view> footer = tzif_footer(bytes);
  if (!footer) return nullptr;
  std::optional<PosixTz> rule = PosixTz::parse(*footer);
  if (!rule) return nullptr;
  const date::sys_info last = zone.get_info(date::sys_seconds{std::chrono::seconds{kQueryLimit}});
  const std::int64_t from = last.begin.time_since_epoch().count();
  if (rule->offset_at(from) != last.offset.count()) return nullptr;
  return std::make_unique<const detail::ZoneTail>(detail::ZoneTail{from, *rule});
}

// Each zone's tail, read once and kept for the program's life. The first sight of a zone also
// reads its file through date/tz, so that a damaged file throws here (and is tried again on the
// next call, since nothing is kept for it) rather than in a later query.
const detail::ZoneTail* tail_of(const date::time_zone& zone) {
  static std::mutex mutex;
  static std::map<const date::time_zone*, std::unique_ptr<const detail::ZoneTail>> tails;
  const std::lock_guard lock(mutex);
  auto it = tails.find(&zone);
  if (it == tails.end()) {
    (void)zone.get_info(date::sys_seconds{});
    it = tails.emplace(&zone, read_tail(zone)).first;
  }
  return it->second.get();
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
    return TimeZone(zone, tail_of(*zone));
  } catch (...) {
    return std::nullopt;
  }
}

std::string_view TimeZone::name() const { return zone_->name(); }

std::int32_t TimeZone::offset_at(std::int64_t unix_seconds) const {
  const std::int64_t s = clamp_query(unix_seconds);
  if (tail_ != nullptr && s >= tail_->from) return tail_->rule.offset_at(s);
  return static_cast<std::int32_t>(zone_->get_info(date::sys_seconds{std::chrono::seconds{s}}).offset.count());
}

DateTime TimeZone::at(const DateTime& instant) const {
  return instant.with_offset(offset_at(instant.unix_seconds));
}

LocalDateTime TimeZone::local_of(const DateTime& instant) const { return local_of_offset(at(instant)); }

std::vector<DateTime> TimeZone::instants_of(const LocalDateTime& local) const {
  std::vector<DateTime> out;
  if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > civil::days_in_month(local.year, local.month) ||
      local.hour > 23 || local.minute > 59 || local.second > 59 || local.nanos > 999'999'999) {
    return out;
  }
  // Within int64 for every int32 year (about 6.8e16 seconds at most).
  const std::int64_t secs = civil::days_from_civil(local.year, local.month, local.day) * 86400 +
                            std::int64_t{local.hour} * 3600 + std::int64_t{local.minute} * 60 + local.second;
  // The offsets that may be in force around that wall time: those date/tz finds in the file,
  // and the tail rule's two. An offset counts when it is the one in force at the instant it
  // gives, so the file and the tail rule each answer for their own years.
  const date::local_info info = zone_->get_info(date::local_seconds{std::chrono::seconds{clamp_query(secs)}});
  std::vector<std::int32_t> offsets{static_cast<std::int32_t>(info.first.offset.count())};
  if (info.result != date::local_info::unique) offsets.push_back(static_cast<std::int32_t>(info.second.offset.count()));
  if (tail_ != nullptr) {
    offsets.push_back(tail_->rule.standard_offset());
    offsets.push_back(tail_->rule.daylight_offset());
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  for (const std::int32_t offset : offsets) {
    DateTime t;
    t.offset_seconds = offset;
    t.unix_seconds = secs - offset;
    t.nanos = local.nanos;
    if (offset_at(t.unix_seconds) == offset) out.push_back(t);
  }
  // The larger offset gives the earlier instant.
  std::sort(out.begin(), out.end());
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
