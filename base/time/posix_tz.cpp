/*
 * Works out UTC offsets from a POSIX TZ string and finds that string in a TZif file. tzif_footer
 * returns the text that follows the file's second data block, PosixTz::parse turns such text into
 * a standard offset and, if named, a daylight offset with start and end rules, and offset_at
 * compares an instant with the transitions of the years around it. Cursor does the reading for
 * parse; after a failed read the position may have moved, so parse gives up at once.
 */
#include "base/time/posix_tz.h"

#include <array>
#include <limits>

#include "base/time/civil.h"

namespace velto {
namespace {

// A cursor over the TZ text; every reader returns false on malformed text.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}

  bool at_end() const { return pos_ == s_.size(); }
  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }

  // "<...>" of letters, digits, '+' and '-', or three or more letters.
  bool name() {
    std::size_t n = 0;
    if (take('<')) {
      while (pos_ < s_.size() && (is_alpha(s_[pos_]) || is_digit(s_[pos_]) || s_[pos_] == '+' || s_[pos_] == '-')) {
        ++pos_;
        ++n;
      }
      // Counts the characters between the brackets, so "<+03>" passes with three. The name is
      // checked but not kept.
      return n >= 3 && take('>');
    }
    while (pos_ < s_.size() && is_alpha(s_[pos_])) {
      ++pos_;
      ++n;
    }
    return n >= 3;
  }

  // [+-]h[h[h]][:mm[:ss]] in seconds, hours at most `max_hours`.
  bool signed_time(int max_hours, std::int32_t& out) {
    const bool negative = take('-');
    if (!negative) take('+');
    std::int32_t hours = 0, minutes = 0, seconds = 0;
    if (!number(1, 3, max_hours, hours)) return false;
    if (take(':')) {
      if (!number(2, 2, 59, minutes)) return false;
      if (take(':') && !number(2, 2, 59, seconds)) return false;
    }
    // The sign covers the whole sum: -0:30 is -1800, where a sign on the hours alone would be lost
    // at 0.
    out = hours * 3600 + minutes * 60 + seconds;
    if (negative) out = -out;
    return true;
  }

  // `min_digits`..`max_digits` decimal digits, at most `max`.
  bool number(std::size_t min_digits, std::size_t max_digits, std::int32_t max, std::int32_t& out) {
    std::size_t n = 0;
    std::int32_t v = 0;
    while (n < max_digits && pos_ < s_.size() && is_digit(s_[pos_])) {
      v = v * 10 + (s_[pos_] - '0');
      ++pos_;
      ++n;
    }
    if (n < min_digits || v > max) return false;
    out = v;
    return true;
  }

 private:
  static bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// The caller makes sure that four bytes are there. Going through unsigned char keeps bytes of 0x80
// and above from being sign-extended; 00 00 01 02 gives 258.
std::uint32_t read_u32_be(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

}  // namespace

std::optional<PosixTz> PosixTz::parse(std::string_view text) {
  Cursor c(text);
  PosixTz tz;
  // POSIX writes offsets west of UTC; a DateTime needs less than a day either way.
  constexpr std::int32_t kDay = 86400;
  std::int32_t west = 0;
  // Hours may read 24, but the day check refuses 24:00 itself, so 23:59:59 is the largest offset.
  // EST5 has west 18000 and is stored as -18000.
  if (!c.name() || !c.signed_time(24, west) || west <= -kDay || west >= kDay) return std::nullopt;
  tz.std_offset_ = -west;
  if (c.at_end()) return tz;

  if (!c.name()) return std::nullopt;
  tz.has_dst_ = true;
  // With no offset of its own, daylight time is one hour ahead: EST5EDT gives -14400. Rules are
  // required after a daylight name, so EST5EDT alone is refused.
  tz.dst_offset_ = tz.std_offset_ + 3600;
  if (!c.peek(',')) {
    if (!c.signed_time(24, west) || west <= -kDay || west >= kDay) return std::nullopt;
    tz.dst_offset_ = -west;
  }
  const auto rule = [&](Rule& r) {
    if (!c.take(',')) return false;
    std::int32_t v = 0;
    if (c.take('J')) {
      if (!c.number(1, 3, 365, v) || v < 1) return false;
      r.kind = Rule::Kind::julian_no_leap;
      r.day = static_cast<std::uint16_t>(v);
    } else if (c.take('M')) {
      std::int32_t w = 0, d = 0;
      if (!c.number(1, 2, 12, v) || v < 1 || !c.take('.') || !c.number(1, 1, 5, w) || w < 1 || !c.take('.') ||
          !c.number(1, 1, 6, d)) {
        return false;
      }
      r.kind = Rule::Kind::month_week_day;
      r.month = static_cast<std::uint8_t>(v);
      r.week = static_cast<std::uint8_t>(w);
      r.weekday = static_cast<std::uint8_t>(d);
    } else {
      if (!c.number(1, 3, 365, v)) return false;
      r.kind = Rule::Kind::zero_based;
      r.day = static_cast<std::uint16_t>(v);
    }
    r.time = 2 * 3600;
    return !c.take('/') || c.signed_time(167, r.time);
  };
  if (!rule(tz.start_) || !rule(tz.end_) || !c.at_end()) return std::nullopt;
  return tz;
}

std::int64_t PosixTz::Rule::local_seconds_in(std::int64_t year) const {
  std::int64_t days = 0;
  switch (kind) {
    case Kind::julian_no_leap:
      // J days never count 29 February: J60 is 1 March in each year, so from day 60 on a leap year
      // needs one day more.
      days = civil::days_from_civil(year, 1, 1) + day - 1 + (civil::is_leap(year) && day >= 60 ? 1 : 0);
      break;
    case Kind::zero_based:
      days = civil::days_from_civil(year, 1, 1) + day;
      break;
    case Kind::month_week_day: {
      const std::int64_t first = civil::days_from_civil(year, month, 1);
      // Finds the month's first such weekday, then adds whole weeks. For M3.2.0 in 2024, 1 March
      // is a Friday (5), so 1 + 2 + 7 = 10 March. Week 5 means the last one: M10.5.0 gives 34,
      // which the loop brings back to 27.
      unsigned mday = 1 + (weekday + 7 - civil::weekday_from_days(first)) % 7 + (week - 1u) * 7;
      while (mday > civil::days_in_month(year, month)) mday -= 7;
      days = first + mday - 1;
      break;
    }
  }
  // Still wall-clock time; offset_at subtracts the offset in force before the change.
  return days * 86400 + time;
}

std::int32_t PosixTz::offset_at(std::int64_t unix_seconds) const {
  if (!has_dst_) return std_offset_;
  // The last transition at or before the instant decides. Rule times reach a week beyond their
  // day, so the neighbouring years' transitions are looked at too.
  const std::int64_t year = civil::civil_from_days(civil::floor_div(unix_seconds + std_offset_, 86400)).year;
  std::int64_t latest = std::numeric_limits<std::int64_t>::min();
  bool daylight = false;
  // A late December rule can fall in January through its added time, so early January may depend
  // on year - 2; a rule on 1 January with a negative time falls in the December before, hence year
  // + 1.
  for (std::int64_t y = year - 2; y <= year + 1; ++y) {
    // An end is given in daylight time and a start in standard time, so each subtracts a different
    // offset: with EST5EDT and changes at 02:00, the start is at 07:00 UTC and the end at 06:00
    // UTC.
    const std::int64_t end = end_.local_seconds_in(y) - dst_offset_;
    const std::int64_t start = start_.local_seconds_in(y) - std_offset_;
    if (end <= unix_seconds && end >= latest) {
      latest = end;
      daylight = false;
    }
    // At the same instant as an end, a start wins: daylight time all year round.
    if (start <= unix_seconds && start >= latest) {
      latest = start;
      daylight = true;
    }
  }
  return daylight ? dst_offset_ : std_offset_;
}

std::optional<std::string_view> tzif_footer(std::string_view file) {
  constexpr std::size_t kHeader = 44;
  // Held in 64 bits so that the products and sums of 32-bit counts below cannot overflow.
  struct Counts {
    std::uint64_t isut, isstd, leap, time, type, chars;
  };
  const auto counts_at = [&](std::size_t at) -> std::optional<Counts> {
    if (file.size() < at + kHeader || file.substr(at, 4) != "TZif") return std::nullopt;
    return Counts{read_u32_be(file, at + 20), read_u32_be(file, at + 24), read_u32_be(file, at + 28),
                  read_u32_be(file, at + 32), read_u32_be(file, at + 36), read_u32_be(file, at + 40)};
  };
  const auto v1 = counts_at(0);
  if (!v1 || file[4] < '2') return std::nullopt;
  // Version 1 data (32-bit times), then the header again and the data with 64-bit times.
  const std::uint64_t v1_size =
      v1->time * 5 + v1->type * 6 + v1->chars + v1->leap * 8 + v1->isstd + v1->isut;
  // Checked before it serves as an offset. With one type and four name characters the first block
  // is 10 bytes, so the second header is at 54.
  if (v1_size > file.size()) return std::nullopt;
  const auto v2 = counts_at(kHeader + v1_size);
  if (!v2) return std::nullopt;
  const std::uint64_t v2_size =
      v2->time * 9 + v2->type * 6 + v2->chars + v2->leap * 12 + v2->isstd + v2->isut;
  const std::uint64_t footer_at = 2 * kHeader + v1_size + v2_size;
  if (footer_at >= file.size() || file[footer_at] != '\n') return std::nullopt;
  const std::string_view rest = file.substr(footer_at + 1);
  const std::size_t newline = rest.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  // A view into file, valid only as long as its bytes are; it is empty if the two newlines are
  // adjacent.
  return rest.substr(0, newline);
}

}  // namespace velto
