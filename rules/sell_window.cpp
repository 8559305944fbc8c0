/*
 * Decides whether a sale is allowed at a given local date and time by testing the windows that
 * apply to the branch. Dates become day numbers and times become seconds after midnight, so a
 * window test is plain integer comparison. The time of day is settled first because it can move
 * the day back by one, and the weekday and validity dates must be tested against that moved day.
 */
#include "rules/sell_window.h"

#include "base/time/civil.h"
#include "rules/wide_math.h"

namespace velto::rules {

namespace {

using detail::i128;

// ASCII digits, optionally led by one "+"; none for anything else or past 2^64 - 1.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, static_cast<unsigned>(c - '0'), &v)) {
      return std::nullopt;
    }
  }
  return v;
}

// Days from 1970-01-01 in 128 bits, so that no year of the 64-bit range overflows.
i128 wide_days_from_civil(i128 y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, which puts the leap day last and
  // keeps the month formula free of leap cases.
  y -= m <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are shifted first to round down: January of
  // year 0 becomes year -1, era -1, with yoe 399.
  const i128 era = (y >= 0 ? y : y - 399) / 400;
  const i128 yoe = y - era * 400;
  const i128 mp = m > 2 ? m - 3 : m + 9;
  // Days since 1 March: 1 April has mp 1, and (153 + 2) / 5 gives 31.
  const i128 doy = (153 * mp + 2) / 5 + d - 1;
  const i128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 has era 4 and doe 135080, and 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

constexpr i128 kDayLimit = static_cast<i128>(1) << 62;

}  // namespace

std::optional<std::int64_t> parse_day_number(std::string_view text) {
  // A leading minus sign leaves the year text empty, and a third dash ends up in the day text;
  // parse_unsigned refuses both.
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view year_text = text.substr(0, first);
  const std::string_view month_text = text.substr(first + 1, second - first - 1);
  const std::string_view day_text = text.substr(second + 1);

  const auto year = parse_unsigned(year_text);
  const auto month = parse_unsigned(month_text);
  const auto day = parse_unsigned(day_text);
  // The year is a signed 64-bit number in the shared rules.
  if (!year || *year > static_cast<std::uint64_t>(detail::kI64Max) || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12) return std::nullopt;
  const auto y = static_cast<std::int64_t>(*year);
  const auto m = static_cast<unsigned>(*month);
  if (*day < 1 || *day > civil::days_in_month(y, m)) return std::nullopt;
  const i128 days = wide_days_from_civil(y, m, static_cast<unsigned>(*day));
  // Far-future years would overflow the weekday and day-before arithmetic of the callers.
  if (days >= kDayLimit || days <= -kDayLimit) return std::nullopt;
  return static_cast<std::int64_t>(days);
}

std::optional<std::int32_t> parse_time_of_day(std::string_view text) {
  std::string_view pieces[3];
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    // Tested before the store, so the array of three is never written past its end.
    if (count == 3) return std::nullopt;  // a fourth piece
    pieces[count++] = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (count < 2) return std::nullopt;
  const auto h = parse_unsigned(pieces[0]);
  const auto m = parse_unsigned(pieces[1]);
  // Seconds left out count as 0, so "9:5" gives 32400 + 300 = 32700.
  std::optional<std::uint64_t> s = std::uint64_t{0};
  if (count == 3) s = parse_unsigned(pieces[2]);
  if (!h || !m || !s || *h >= 24 || *m >= 60 || *s >= 60) return std::nullopt;
  return static_cast<std::int32_t>(*h * 3600 + *m * 60 + *s);
}

bool window_is_open(const Window& window, std::string_view date, std::string_view time) {
  const auto day_number = parse_day_number(date);
  const auto now = parse_time_of_day(time);
  if (!day_number || !now) return false;
  std::int64_t day = *day_number;

  if (window.starts_at) {
    // Opening and closing time must come as a pair or not at all; one alone closes the window.
    if (!window.ends_at) return false;
    const auto start = parse_time_of_day(*window.starts_at);
    const auto end = parse_time_of_day(*window.ends_at);
    // Equal times mean a closed window, not one open all day.
    if (!start || !end || *start == *end) return false;
    if (*start < *end) {
      if (*now < *start || *now >= *end) return false;
    } else if (*now >= *start) {
      // Evening part of a window that runs across midnight.
    } else if (*now < *end) {
      // For a window from 22:00 to 02:00, 01:30 on a Saturday is tested as Friday.
      day -= 1;  // the early hours belong to the day on which the window began
    } else {
      return false;
    }
  } else if (window.ends_at) {
    return false;
  }

  if ((window.weekdays & (1u << civil::weekday_from_days(day))) == 0) return false;
  if (window.valid_from) {
    const auto from = parse_day_number(*window.valid_from);
    if (!from || *from > day) return false;
  }
  if (window.valid_to) {
    const auto to = parse_day_number(*window.valid_to);
    if (!to || *to < day) return false;
  }
  return true;
}

bool in_sell_window(std::span<const Window> windows, std::optional<std::string_view> branch_id,
                    std::string_view date, std::string_view time) {
  bool any_applies = false;
  for (const Window& w : windows) {
    if (w.branch_id && (!branch_id || *w.branch_id != *branch_id)) continue;
    // Set before the window is tested, so a closed or unreadable window still counts as applying
    // and keeps the final return from allowing the sale.
    any_applies = true;
    if (window_is_open(w, date, time)) return true;
  }
  return !any_applies;
}

}  // namespace velto::rules
