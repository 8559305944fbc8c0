/*
 * Turns a preset or two typed days into a checked pair of calendar dates, and holds the small date
 * helpers this needs. Text is parsed strictly into a LocalDate, and arithmetic goes through a
 * running day number so that months, years and leap days need no special handling. The caller
 * supplies today's date, so no clock or zone is read here.
 */
#include "core/metrics/metrics_window.h"

#include <fmt/format.h>

#include "base/time/civil.h"
#include "core/session/core_can.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::metrics {

namespace {

VeltoError window_error(std::string detail) { return VeltoError::validation("metrics.window", std::move(detail)); }

// A running count of days, so subtracting two of them gives the distance across month and year
// ends.
std::int64_t day_number(const rules::LocalDate& day) { return civil::days_from_civil(day.year, day.month, day.day); }

// The caller must make sure that `at` + 1 is inside the text. Signs and spaces are refused, and
// `out` is left alone on failure.
bool read_two_digits(std::string_view text, std::size_t at, unsigned& out) {
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  out = static_cast<unsigned>((a - '0') * 10 + (b - '0'));
  return true;
}

}  // namespace

std::optional<rules::LocalDate> parse_day(std::string_view text) {
  // The length is tested first, which makes every fixed index below valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  unsigned hi = 0, lo = 0, month = 0, day = 0;
  if (!read_two_digits(text, 0, hi) || !read_two_digits(text, 2, lo) || !read_two_digits(text, 5, month) ||
      !read_two_digits(text, 8, day)) {
    return std::nullopt;
  }
  const auto year = static_cast<std::int32_t>(hi * 100 + lo);
  // The month is checked before days_in_month is asked about it. 2025-02-29 stops here, as that
  // February has 28 days.
  if (month < 1 || month > 12 || day < 1 || day > civil::days_in_month(year, month)) return std::nullopt;
  return rules::LocalDate{year, month, day};
}

std::string day_text(const rules::LocalDate& day) {
  return fmt::format("{:04d}-{:02d}-{:02d}", day.year, day.month, day.day);
}

rules::LocalDate add_days(const rules::LocalDate& day, std::int64_t days) {
  const civil::Date d = civil::civil_from_days(day_number(day) + days);
  return rules::LocalDate{static_cast<std::int32_t>(d.year), d.month, d.day};
}

std::vector<MetricsPresetView> metric_presets(std::string_view locale) {
  std::vector<MetricsPresetView> out;
  out.reserve(kPresetIds.size());
  for (std::string_view id : kPresetIds) {
    out.push_back({std::string(id), text::catalog_lookup(locale, "metrics.preset." + std::string(id))});
  }
  return out;
}

Result<void> require_metrics_access(const session::SessionSlot& session) {
  // A plain yes or no: a session without grants gets the same forbidden error as nobody signed in.
  if (session::core_can(session, "reports.pos_metrics")) return {};
  return fail(VeltoError::forbidden("reports", "pos_metrics"));
}

Result<MetricsWindow> parse_metrics_window(std::string_view preset, const rules::LocalDate& today,
                                           std::optional<std::string_view> custom_first,
                                           std::optional<std::string_view> custom_last) {
  // The fixed presets return before the custom days are looked at, so unreadable custom text
  // cannot make them fail.
  if (preset == "today") return MetricsWindow{today, today};
  if (preset == "yesterday") return MetricsWindow{add_days(today, -1), add_days(today, -1)};
  if (preset == "this_week") return MetricsWindow{rules::start_of_week(today), today};
  if (preset == "this_month") return MetricsWindow{{today.year, today.month, 1}, today};
  // Both ends count, so seven days reach back only six.
  if (preset == "last_7_days") return MetricsWindow{add_days(today, -6), today};
  if (preset != "custom") return fail(window_error("unknown preset"));

  std::optional<rules::LocalDate> first, last;
  if (custom_first) first = parse_day(rules::trim_white_space(*custom_first));
  if (custom_last) last = parse_day(rules::trim_white_space(*custom_last));
  // A missing day and an unreadable one give the same error.
  if (!first || !last) return fail(window_error("a custom window needs two days (YYYY-MM-DD)"));
  if (*last < *first) return fail(window_error("the last day is before the first"));
  // The order check above keeps this difference from being negative. 2024-01-01 to 2024-12-31 is
  // 365 and passes; to 2025-01-01 is 366 and is refused.
  if (day_number(*last) - day_number(*first) >= 366) return fail(window_error("a window is at most 366 days"));
  return MetricsWindow{*first, *last};
}

}  // namespace velto::metrics
