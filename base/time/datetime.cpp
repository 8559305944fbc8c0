/*
 * Converts a DateTime to and from epoch counts and RFC 3339 text. An instant is held as floored
 * whole seconds plus a forward fraction in nanos, so times before 1970 have negative seconds but
 * still a nanos of 0 or more; the factories set this up, and the writer, the epoch getters and the
 * ordering rely on it. Parsing moves one position through the text, checks ranges, then subtracts
 * the offset from the local time. Writing does the reverse: it adds the offset, splits the sum
 * into calendar fields and fills a stack buffer.
 */
#include "base/time/datetime.h"

#include "base/time/civil.h"

#include <chrono>
#include <limits>

namespace velto {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

// Splits seconds into calendar fields with no zone shift of its own; append_rfc3339 adds the
// offset first. Division truncates toward zero, so a negative remainder borrows a day: -1 gives
// day 0 and remainder -1, corrected to day -1 and 86399, which is 1969-12-31 23:59:59.
Civil civil_from_seconds(std::int64_t secs) {
  using namespace std::chrono;
  std::int64_t days = secs / 86400;
  std::int64_t rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  return Civil{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
               static_cast<unsigned>(rem / 3600), static_cast<unsigned>((rem / 60) % 60),
               static_cast<unsigned>(rem % 60)};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at `pos`.
bool read_digits(std::string_view s, std::size_t& pos, std::size_t n, unsigned& out) {
  if (pos + n > s.size()) return false;
  unsigned v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (!is_digit(c)) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  pos += n;
  out = v;
  return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Writes v with at least `width` digits (zeros before it; a '-' before a negative) at `p`; returns
// the end. At most 20 digits and the sign.
char* put_padded(char* p, std::int64_t v, int width) {
  char digits[20];
  int n = 0;
  const bool neg = v < 0;
  // Negating in unsigned arithmetic also gives the magnitude of the lowest int64, whose positive
  // value no int64 holds.
  std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // Digits come out lowest first and are copied back in reverse; the do-while makes zero yield one
  // digit. With width 4, year 7 becomes 0007.
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (neg) *p++ = '-';
  for (int i = n; i < width; ++i) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

// Two digits of 0-99 at `p`.
char* put_two(char* p, unsigned v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

}  // namespace

DateTime DateTime::from_unix_nanos(std::int64_t ns, std::int32_t offset_seconds) {
  DateTime t;
  t.unix_seconds = ns / kNanosPerSecond;
  std::int64_t rem = ns % kNanosPerSecond;
  // -1 ns divides to 0 seconds and remainder -1; the borrow makes it second -1 with 999,999,999
  // nanos.
  if (rem < 0) {
    rem += kNanosPerSecond;
    --t.unix_seconds;
  }
  t.nanos = static_cast<std::uint32_t>(rem);
  t.offset_seconds = offset_seconds;
  return t;
}

DateTime DateTime::from_unix_millis(std::int64_t ms, std::int32_t offset_seconds) {
  DateTime t;
  t.unix_seconds = ms / 1000;
  std::int64_t rem = ms % 1000;
  if (rem < 0) {
    rem += 1000;
    --t.unix_seconds;
  }
  t.nanos = static_cast<std::uint32_t>(rem * 1'000'000);
  t.offset_seconds = offset_seconds;
  return t;
}

std::expected<DateTime, std::string> DateTime::parse_rfc3339(std::string_view s) {
  std::size_t pos = 0;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!read_digits(s, pos, 4, year) || !expect(s, pos, '-') || !read_digits(s, pos, 2, month) ||
      !expect(s, pos, '-') || !read_digits(s, pos, 2, day)) {
    return std::unexpected(std::string("invalid date: expected YYYY-MM-DD"));
  }
  if (pos >= s.size() || (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')) {
    return std::unexpected(std::string("invalid date-time: expected 'T', 't' or a space after the date"));
  }
  ++pos;
  if (!read_digits(s, pos, 2, hour) || !expect(s, pos, ':') || !read_digits(s, pos, 2, minute) ||
      !expect(s, pos, ':') || !read_digits(s, pos, 2, second)) {
    return std::unexpected(std::string("invalid time: expected HH:MM:SS"));
  }
  // The month is tested before days_in_month is asked, so that call only gets a month of 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > civil::days_in_month(year, month)) {
    return std::unexpected(std::string("input is out of range: no such date"));
  }
  if (hour > 23 || minute > 59 || second > 60) {
    return std::unexpected(std::string("input is out of range: no such time of day"));
  }
  // A leap second has no instant of its own here: it reads as the last nanosecond of its
  // minute, whatever fraction it carries (see the header).
  const bool leap_second = second == 60;
  std::uint32_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    std::size_t digits = 0;
    while (pos < s.size() && is_digit(s[pos])) {
      // Digits past the ninth are consumed but not stored, which also keeps the value within 32
      // bits.
      if (digits < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::unexpected(std::string("invalid fraction: expected digits after '.'"));
    // Scales a short fraction to nanoseconds: .5 is read as 5 and multiplied by ten eight times to
    // 500,000,000.
    for (std::size_t i = digits; i < 9; ++i) nanos *= 10;
  }
  if (pos >= s.size()) return std::unexpected(std::string("premature end of input: expected a UTC offset"));
  std::int32_t offset = 0;
  const char c = s[pos];
  if (c == 'Z' || c == 'z') {
    ++pos;
  } else if (s.size() - pos >= 3 && (s[pos] == 'U' || s[pos] == 'u') && (s[pos + 1] == 'T' || s[pos + 1] == 't') &&
             (s[pos + 2] == 'C' || s[pos + 2] == 'c')) {
    pos += 3;
  } else if (c == '+' || c == '-' || s.substr(pos, 3) == "\xE2\x88\x92") {
    // U+2212 MINUS SIGN is taken for '-': some servers format offsets typographically.
    const bool negative = c != '+';
    pos += c == '+' || c == '-' ? 1 : 3;
    unsigned oh = 0, om = 0;
    if (!read_digits(s, pos, 2, oh) || !expect(s, pos, ':') || !read_digits(s, pos, 2, om)) {
      return std::unexpected(std::string("invalid offset: expected +HH:MM or -HH:MM"));
    }
    if (oh > 23 || om > 59) return std::unexpected(std::string("input is out of range: offset of a day or more"));
    offset = static_cast<std::int32_t>(oh * 3600 + om * 60);
    if (negative) offset = -offset;
  } else {
    return std::unexpected(std::string("invalid offset: expected 'Z', 'UTC' or +HH:MM"));
  }
  if (pos != s.size()) return std::unexpected(std::string("trailing input after the offset"));

  DateTime t;
  if (leap_second) {
    second = 59;
    nanos = 999'999'999;
  }
  // The fields are local time, so the offset is taken away to reach UTC: 12:30 at +03:00 on
  // 2024-07-15 is 1721046600 - 10800 = 1721035800.
  const std::int64_t local = civil::days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  t.unix_seconds = local - offset;
  t.nanos = nanos;
  t.offset_seconds = offset;
  return t;
}

// Written into a buffer of its own and appended once: a stamp is formatted for nearly every row a
// terminal writes.
void DateTime::append_rfc3339(std::string& out, UtcStyle utc) const {
  // At most: the year's sign and 20 digits, "-MM-DDTHH:MM:SS", ".nnnnnnnnn", and the offset's sign,
  // hours (an int32 of seconds holds up to 596,523 of them) and ":MM".
  char buf[64];
  char* p = buf;
  const Civil c = civil_from_seconds(unix_seconds + offset_seconds);
  p = put_padded(p, c.year, 4);
  *p++ = '-';
  p = put_two(p, c.month);
  *p++ = '-';
  p = put_two(p, c.day);
  *p++ = 'T';
  p = put_two(p, c.hour);
  *p++ = ':';
  p = put_two(p, c.minute);
  *p++ = ':';
  p = put_two(p, c.second);
  if (nanos != 0) {
    *p++ = '.';
    // Tries the coarsest unit first: 500,000,000 nanos give .500, 500,000 give .000500 and 1 gives
    // .000000001. Padding keeps the leading zeros that carry the value.
    if (nanos % 1'000'000 == 0) {
      p = put_padded(p, nanos / 1'000'000, 3);
    } else if (nanos % 1'000 == 0) {
      p = put_padded(p, nanos / 1'000, 6);
    } else {
      p = put_padded(p, nanos, 9);
    }
  }
  if (offset_seconds == 0) {
    out.append(buf, static_cast<std::size_t>(p - buf));
    out.append(utc == UtcStyle::z ? "Z" : "+00:00");
    return;
  }
  // Widened before negation, so that the lowest int32 does not overflow. The sign is written apart
  // from the hours because -00:30 has hour 0, which has no sign of its own.
  const std::int64_t abs = offset_seconds < 0 ? -std::int64_t{offset_seconds} : std::int64_t{offset_seconds};
  *p++ = offset_seconds < 0 ? '-' : '+';
  p = put_padded(p, abs / 3600, 2);
  *p++ = ':';
  p = put_two(p, static_cast<unsigned>((abs / 60) % 60));
  out.append(buf, static_cast<std::size_t>(p - buf));
}

std::string DateTime::to_rfc3339(UtcStyle utc) const {
  std::string out;
  // 35 is the length of a stamp with a four-digit year, nine fraction digits and a numeric offset.
  out.reserve(35);
  append_rfc3339(out, utc);
  return out;
}

DateTime DateTime::with_offset(std::int32_t offset) const {
  DateTime t = *this;
  t.offset_seconds = offset;
  return t;
}

std::int64_t DateTime::unix_millis() const {
  // Adding the forward fraction rounds down, also before 1970: second -1 with 999,000,000 nanos
  // gives -1000 + 999 = -1.
  return unix_seconds * 1000 + static_cast<std::int64_t>(nanos / 1'000'000);
}

std::int64_t DateTime::unix_nanos() const {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The limits stop one second inside the quotient, 9223372036, so neither the product nor the
  // added nanos can overflow.
  if (unix_seconds > kMax / kNanosPerSecond - 1) return kMax;
  if (unix_seconds < kMin / kNanosPerSecond + 1) return kMin;
  return unix_seconds * kNanosPerSecond + static_cast<std::int64_t>(nanos);
}

std::strong_ordering DateTime::operator<=>(const DateTime& other) const {
  if (auto c = unix_seconds <=> other.unix_seconds; c != 0) return c;
  if (auto c = nanos <=> other.nanos; c != 0) return c;
  // The offset breaks ties, which keeps this in step with operator==, where all three fields must
  // match.
  return offset_seconds <=> other.offset_seconds;
}

}  // namespace velto
