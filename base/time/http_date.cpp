/*
 * Reads the three HTTP date forms and writes the first of them. parse_http_date hands one Fields
 * to the form readers in turn; each walks its own Reader over the text and must finish exactly at
 * its end. to_date_time then checks the ranges and converts to epoch seconds. Writing runs the
 * other way, from clamped seconds through day number and calendar date to text.
 */
#include "base/time/http_date.h"

#include <algorithm>
#include <array>

#include "base/time/civil.h"

namespace velto {
namespace {

// Sunday comes first because format_http_date indexes this table with weekday_from_days.
constexpr std::array<std::string_view, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the text; every read either consumes exactly what it matched or fails.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool literal(std::string_view lit) {
    // pos_ never passes the end, so substr cannot throw; near the end it returns a shorter piece,
    // which does not match.
    if (s_.substr(pos_, lit.size()) != lit) return false;
    pos_ += lit.size();
    return true;
  }

  bool digits(std::size_t n, unsigned& out) {
    if (pos_ + n > s_.size()) return false;
    unsigned v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = s_[pos_ + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    pos_ += n;
    out = v;
    return true;
  }

  template <std::size_t N>
  bool one_of(const std::array<std::string_view, N>& names) {
    // A failed literal leaves the position alone, so the next name is tried at the same place.
    for (std::string_view n : names) {
      if (literal(n)) return true;
    }
    return false;
  }

  bool month(unsigned& out) {
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
      if (literal(kMonths[i])) {
        out = static_cast<unsigned>(i + 1);
        return true;
      }
    }
    return false;
  }

  bool time_of_day(unsigned& h, unsigned& m, unsigned& s) {
    // May fail with part of the time consumed; the form readers then give up, so the position is
    // not used again.
    return digits(2, h) && literal(":") && digits(2, m) && literal(":") && digits(2, s);
  }

  bool at_end() const { return pos_ == s_.size(); }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

struct Fields {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

std::optional<DateTime> to_date_time(Fields f) {
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > civil::days_in_month(f.year, f.month)) return std::nullopt;
  // Only 23:59:60 is folded; 08:49:60 keeps its 60 and is refused by the next line.
  if (f.second == 60 && f.hour == 23 && f.minute == 59) f.second = 59;  // a leap second
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  DateTime t;
  t.unix_seconds = civil::days_from_civil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
  return t;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
bool read_imf_fixdate(std::string_view s, Fields& f) {
  Reader r(s);
  return r.one_of(kShortDays) && r.literal(", ") && r.digits(2, f.day) && r.literal(" ") && r.month(f.month) &&
         r.literal(" ") && r.digits(4, f.year) && r.literal(" ") && r.time_of_day(f.hour, f.minute, f.second) &&
         r.literal(" GMT") && r.at_end();
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
bool read_rfc850(std::string_view s, Fields& f) {
  Reader r(s);
  if (!(r.one_of(kLongDays) && r.literal(", ") && r.digits(2, f.day) && r.literal("-") && r.month(f.month) &&
        r.literal("-") && r.digits(2, f.year) && r.literal(" ") && r.time_of_day(f.hour, f.minute, f.second) &&
        r.literal(" GMT") && r.at_end())) {
    return false;
  }
  // 69 becomes 2069 and 70 becomes 1970.
  f.year += f.year < 70 ? 2000 : 1900;
  return true;
}

// "Sun Nov  6 08:49:37 1994"; the day is two digits or a space and one digit.
bool read_asctime(std::string_view s, Fields& f) {
  Reader r(s);
  if (!(r.one_of(kShortDays) && r.literal(" ") && r.month(f.month) && r.literal(" "))) return false;
  // A second space means a one-digit day, as in "Nov  6"; without it two digits are needed, so
  // "Nov 6 " fails at the space after the 6.
  if (!(r.literal(" ") ? r.digits(1, f.day) : r.digits(2, f.day))) return false;
  return r.literal(" ") && r.time_of_day(f.hour, f.minute, f.second) && r.literal(" ") && r.digits(4, f.year) &&
         r.at_end();
}

void append_2(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

std::optional<DateTime> parse_http_date(std::string_view text) {
  Fields f;
  // Each form is told apart by what follows the day name, so at most one can match.
  if (read_imf_fixdate(text, f) || read_rfc850(text, f) || read_asctime(text, f)) return to_date_time(f);
  return std::nullopt;
}

std::string format_http_date(std::int64_t unix_seconds) {
  constexpr std::int64_t kFirst = civil::days_from_civil(0, 1, 1) * 86400;
  constexpr std::int64_t kLast = civil::days_from_civil(10000, 1, 1) * 86400 - 1;
  // Clamping to years 0 to 9999 keeps the cast of the year to unsigned from wrapping and its text
  // at four digits.
  const std::int64_t s = std::clamp(unix_seconds, kFirst, kLast);
  // Floors rather than truncates, so that secs stays within 0 to 86399 before 1970 too: -1 is day
  // -1 and second 86399.
  const std::int64_t days = civil::floor_div(s, 86400);
  const auto secs = static_cast<unsigned>(s - days * 86400);
  const civil::Date d = civil::civil_from_days(days);
  const auto year = static_cast<unsigned>(d.year);

  std::string out;
  out.reserve(29);
  out.append(kShortDays[civil::weekday_from_days(days)]);
  out.append(", ");
  append_2(out, d.day);
  out.push_back(' ');
  out.append(kMonths[d.month - 1]);
  out.push_back(' ');
  // The year goes out as two pairs, 1994 as 19 and 94, so year 5 becomes 0005.
  append_2(out, year / 100);
  append_2(out, year % 100);
  out.push_back(' ');
  append_2(out, secs / 3600);
  out.push_back(':');
  append_2(out, secs / 60 % 60);
  out.push_back(':');
  append_2(out, secs % 60);
  out.append(" GMT");
  return out;
}

}  // namespace velto
