// The sales metrics' windows: the presets the UI offers, who may read the metrics, and the rule
// that turns a preset (or two custom days) and today's date in branch time into the window's
// first and last day.
//
//   preset         first day                              last day
//   "today"        today                                  today
//   "yesterday"    today - 1                              today - 1
//   "this_week"    the latest Saturday on or before today today
//   "this_month"   the first of today's month             today
//   "last_7_days"  today - 6                              today
//   "custom"       the custom first day                   the custom last day
//
// Ids match exactly ("Today" is unknown). Custom days are trimmed and read as "YYYY-MM-DD"; the
// last may lie at most 365 days after the first (a leap year's 366 days counting both ends). Custom
// days given with another preset are ignored. Every refusal is validation, field
// "metrics.window", with the details below. Pure apart from metric_presets' texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/session/session.h"
#include "rules/business_date.h"

namespace velto::metrics {

inline constexpr std::array<std::string_view, 6> kPresetIds = {"today",      "yesterday",   "this_week",
                                                               "this_month", "last_7_days", "custom"};

struct MetricsPresetView {
  std::string id;
  std::string label;  // "metrics.preset.<id>" in the locale

  bool operator==(const MetricsPresetView&) const = default;
};

struct MetricsWindow {
  rules::LocalDate first;
  rules::LocalDate last;  // never before `first`

  bool operator==(const MetricsWindow&) const = default;
};

// The six presets in the order offered, labelled in `locale`. Cannot fail.
std::vector<MetricsPresetView> metric_presets(std::string_view locale);

// Nothing when the signed-in session grants "reports.pos_metrics"; else (nobody signed in
// included) forbidden, resource "reports", action "pos_metrics".
Result<void> require_metrics_access(const session::SessionSlot& session);

// Errors: "unknown preset"; "a custom window needs two days (YYYY-MM-DD)"; "the last day is
// before the first"; "a window is at most 366 days".
Result<MetricsWindow> parse_metrics_window(std::string_view preset, const rules::LocalDate& today,
                                           std::optional<std::string_view> custom_first,
                                           std::optional<std::string_view> custom_last);

// A strict "YYYY-MM-DD" calendar date (four-digit year, two-digit month and day, a real date).
std::optional<rules::LocalDate> parse_day(std::string_view text);
// The date as "YYYY-MM-DD".
std::string day_text(const rules::LocalDate& day);
// The date `days` days later (earlier when negative).
rules::LocalDate add_days(const rules::LocalDate& day, std::int64_t days);

}  // namespace velto::metrics
