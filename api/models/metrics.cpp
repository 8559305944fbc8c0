/*
 * Turns report days into text and back; parsing takes four-digit years without a sign, so the
 * signed text written for a year outside 0..9999 is not read back.
 */
#include "api/models/metrics.h"

#include <cstdio>

#include "base/time/civil.h"

namespace velto::api {

namespace {

bool two_digits(std::string_view s, std::size_t at, unsigned& out) {
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
  out = static_cast<unsigned>((s[at] - '0') * 10 + (s[at + 1] - '0'));
  return true;
}

}  // namespace

// The length test comes first, which keeps the fixed positions in range. The month is checked
// before it is used to look up the month's length: 2025-02-29 fails, 2024-02-29 passes.
std::optional<CalendarDay> CalendarDay::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::int64_t year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    year = year * 10 + (text[i] - '0');
  }
  unsigned month = 0;
  unsigned day = 0;
  if (!two_digits(text, 5, month) || !two_digits(text, 8, day)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > civil::days_in_month(year, month)) return std::nullopt;
  return CalendarDay{year, month, day};
}

// The width of five counts the sign: year -1 gives "-0001", year 10000 gives "+10000".
std::string CalendarDay::text() const {
  char buf[40];
  if (year >= 0 && year <= 9999) {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
  } else {
    std::snprintf(buf, sizeof buf, "%+05lld-%02u-%02u", static_cast<long long>(year), month, day);
  }
  return buf;
}

}  // namespace velto::api
