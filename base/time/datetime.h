// DateTime: an instant with the UTC offset it was written with, and its RFC 3339 text forms.
//
// Reading accepts "T", "t" or a space between date and time, a fraction of one or
// more digits (digits past the ninth are dropped), and an offset of "Z", "z", "UTC"
// in any letter case, or +HH:MM / -HH:MM less than a day (the minus also as U+2212). Text without an offset fails. The offset is kept, so the value writes back at its own offset.
//
// A leap second (second 60, in any minute: writers that count it may put it at the end of
// any local minute) reads as the last instant of its minute that a DateTime holds,
// hh:mm:59.999999999, with any fraction it carries dropped. So "23:59:60" and
// "23:59:60.5" read alike, never before a stamp of 23:59:59.x of the same minute and never
// in the next minute (nor the next day); it writes back as "23:59:59.999999999".
//
// Writing gives the date, "T", the time to the second, a fraction of 3, 6 or 9
// digits only when it is not zero (the fewest that hold it exactly), and the offset:
// "Z" for a zero offset or "+00:00", as the caller asks; other offsets as +HH:MM.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velto {

enum class UtcStyle : std::uint8_t {
  z,          // "Z" for a zero offset
  plus_zero,  // "+00:00" for a zero offset
};

struct DateTime {
  std::int64_t unix_seconds = 0;   // the instant, whole seconds since 1970-01-01T00:00:00Z
  std::uint32_t nanos = 0;         // 0..999'999'999
  std::int32_t offset_seconds = 0; // local time = UTC + offset; |offset| < 86400

  static DateTime from_unix_nanos(std::int64_t ns, std::int32_t offset_seconds = 0);
  static DateTime from_unix_millis(std::int64_t ms, std::int32_t offset_seconds = 0);

  // On failure the error is the reason, without position (the JSON layer adds it).
  static std::expected<DateTime, std::string> parse_rfc3339(std::string_view text);

  std::string to_rfc3339(UtcStyle utc = UtcStyle::z) const;
  void append_rfc3339(std::string& out, UtcStyle utc = UtcStyle::z) const;

  // The same instant at another offset.
  DateTime with_offset(std::int32_t offset_seconds) const;

  // Epoch counts; the nanosecond form saturates outside the years 1678..2261.
  std::int64_t unix_millis() const;
  std::int64_t unix_nanos() const;

  // Same instant (offset ignored).
  bool same_instant(const DateTime& other) const {
    return unix_seconds == other.unix_seconds && nanos == other.nanos;
  }
  // Orders by instant, then by offset so that the order is total.
  std::strong_ordering operator<=>(const DateTime& other) const;
  bool operator==(const DateTime& other) const = default;
};

}  // namespace velto
