// PosixTz: a zone's ongoing rule written as a POSIX TZ string, as the footer of a compiled zone
// file (TZif, version 2 and later) holds it, and the reading of that footer.
//
// The zone files list their transitions only up to some year (2037 for the usual "fat" files);
// past the last one, the footer's rule goes on for ever. TimeZone applies it there.
//
// Accepted text: "std offset [dst [offset] ,start[/time],end[/time]]" with names of three or
// more letters or quoted ("<-04>", "<+1030>"), offsets [+-]hh[:mm[:ss]] (hours 0..24, positive
// WEST of UTC as POSIX writes them; a missing DST offset is one hour ahead of standard), and
// transition days "Jn" (1..365, February 29 never counted), "n" (0..365, counted) or "Mm.w.d"
// (week 5 is the last). Transition times may be negative or beyond 24 hours, -167..167 (the
// extension zone files use: "M3.5.0/-1", "M3.4.4/50"). Refused: a DST name without rules, an
// offset of a day or more (a DateTime cannot carry it), anything else malformed.
//
// A value is immutable; use it from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto {

class PosixTz {
 public:
  static std::optional<PosixTz> parse(std::string_view text);

  // Seconds east of UTC in force at that instant: within a year, daylight time runs from the
  // start transition (written in standard time) to the end transition (written in daylight
  // time); rules whose dates wrap the year (southern summers) work the same way. Where the end
  // of one year's daylight time meets the start of the next, daylight time goes on.
  std::int32_t offset_at(std::int64_t unix_seconds) const;

  // Seconds east of UTC; with no daylight time both are the standard offset.
  std::int32_t standard_offset() const { return std_offset_; }
  std::int32_t daylight_offset() const { return has_dst_ ? dst_offset_ : std_offset_; }

 private:
  // A transition's day and time of day (seconds after local midnight, may be negative).
  struct Rule {
    enum class Kind : std::uint8_t { julian_no_leap, zero_based, month_week_day };
    Kind kind = Kind::month_week_day;
    std::uint16_t day = 0;     // Jn: 1..365; n: 0..365
    std::uint8_t month = 0;    // Mm.w.d: 1..12
    std::uint8_t week = 0;     //         1..5
    std::uint8_t weekday = 0;  //         0 (Sunday)..6
    std::int32_t time = 2 * 3600;

    // Local seconds since 1970-01-01 of the transition in `year`.
    std::int64_t local_seconds_in(std::int64_t year) const;
  };

  std::int32_t std_offset_ = 0;
  std::int32_t dst_offset_ = 0;
  bool has_dst_ = false;
  Rule start_;
  Rule end_;
};

// The POSIX TZ string at the end of a TZif file of version 2 or later (RFC 8536), found by
// walking the file's counts, not by searching; none for a version 1 file, a file too short for
// what its header announces, or a footer that is not one line. An empty footer is returned as
// such (the zone has no rule past its last transition).
std::optional<std::string_view> tzif_footer(std::string_view file);

}  // namespace velto
