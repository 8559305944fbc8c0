/*
 * Checks the window rule with a table of presets, dates and expected windows or error texts, then
 * the preset labels and the access rule. The dates are fixed, so the results do not depend on the
 * day the tests run.
 */
#include "core/metrics/metrics_window.h"

#include <gtest/gtest.h>

namespace velto::metrics {
namespace {

using rules::LocalDate;

TEST(MetricsWindowTest, PresetsAndCustomDaysGiveTheWindow) {
  // 2025-03-01 is itself a Saturday, so for Friday the 7th the week and the month both start on
  // that day. Friday is the last day of a week that starts on Saturday, Saturday the first.
  const LocalDate friday{2025, 3, 7}, saturday{2025, 3, 8}, first_of_month{2025, 3, 1};
  // One call and its outcome: `want` holds the window, or is empty when `error` must match.
  struct Case {
    const char* preset;
    LocalDate today;
    std::optional<std::string_view> first, last;
    std::optional<MetricsWindow> want;  // none: refused with `error`
    const char* error = "";
  };
  // Several rows cross a boundary: the day before 2025-03-01 is Feb 28, and six days before
  // 2025-01-03 is 2024-12-28. The leap year 2024 fits whole into a custom window, and one day more
  // is refused. The unreadable days fail for different reasons: no such date, a one-digit month,
  // and a time after the date.
  const Case cases[] = {
      {"today", friday, {}, {}, MetricsWindow{friday, friday}},
      {"yesterday", {2025, 3, 1}, {}, {}, MetricsWindow{{2025, 2, 28}, {2025, 2, 28}}},
      {"this_week", saturday, {}, {}, MetricsWindow{saturday, saturday}},
      {"this_week", friday, {}, {}, MetricsWindow{{2025, 3, 1}, friday}},
      {"this_month", first_of_month, {}, {}, MetricsWindow{first_of_month, first_of_month}},
      {"this_month", friday, "2020-01-01", "2020-01-02", MetricsWindow{first_of_month, friday}},  // days ignored
      {"last_7_days", {2025, 1, 3}, {}, {}, MetricsWindow{{2024, 12, 28}, {2025, 1, 3}}},
      {"custom", friday, " 2025-03-01\t", "2025-03-01", MetricsWindow{first_of_month, first_of_month}},
      {"custom", friday, "2024-01-01", "2024-12-31", MetricsWindow{{2024, 1, 1}, {2024, 12, 31}}},
      {"custom", friday, "2024-01-01", "2025-01-01", std::nullopt, "a window is at most 366 days"},
      {"custom", friday, "2025-03-02", "2025-03-01", std::nullopt, "the last day is before the first"},
      {"custom", friday, "2025-03-01", std::nullopt, std::nullopt, "a custom window needs two days (YYYY-MM-DD)"},
      {"custom", friday, "2025-02-29", "2025-03-01", std::nullopt, "a custom window needs two days (YYYY-MM-DD)"},
      {"custom", friday, "2025-3-01", "2025-03-01", std::nullopt, "a custom window needs two days (YYYY-MM-DD)"},
      {"custom", friday, "2025-03-01T00:00", "2025-03-01", std::nullopt,
       "a custom window needs two days (YYYY-MM-DD)"},
      {"Today", friday, {}, {}, std::nullopt, "unknown preset"},
      {"", friday, {}, {}, std::nullopt, "unknown preset"},
  };
  for (const auto& c : cases) {
    const auto got = parse_metrics_window(c.preset, c.today, c.first, c.last);
    // Names the failing row, since all rows share the same assertions.
    const std::string what = std::string(c.preset) + " " + std::string(c.first.value_or("-"));
    if (c.want) {
      ASSERT_TRUE(got) << what << ": " << got.error().display();
      EXPECT_EQ(*got, *c.want) << what;
    } else {
      ASSERT_FALSE(got) << what;
      // Compares the whole error, so the field name is checked along with the text.
      EXPECT_EQ(got.error(), VeltoError::validation("metrics.window", c.error)) << what;
    }
  }
}

TEST(MetricsWindowTest, PresetsAreOfferedInOrderWithTheirLabels) {
  const auto en = metric_presets("en");
  ASSERT_EQ(en.size(), 6u);
  EXPECT_EQ(en[0], (MetricsPresetView{"today", "Today"}));
  // Position is part of the check, because the list must keep the order of kPresetIds.
  EXPECT_EQ(en[4], (MetricsPresetView{"last_7_days", "Last 7 days"}));
  EXPECT_EQ(en[5].id, "custom");
  EXPECT_EQ(metric_presets("ar")[0].label, "اليوم");
}

TEST(MetricsWindowTest, OnlyASessionGrantingTheReportReadsIt) {
  session::SessionSlot slot;
  const auto forbidden = VeltoError::forbidden("reports", "pos_metrics");
  EXPECT_EQ(require_metrics_access(slot).error(), forbidden);  // nobody signed in
  // Signed in but without grants is a different state from an empty slot, and both must be
  // refused.
  slot.set(session::SessionState{});
  EXPECT_EQ(require_metrics_access(slot).error(), forbidden);  // no grants loaded
  session::SessionState granted;
  granted.authz = session::AuthzGrants{.capabilities = {"reports.view", "reports.pos_metrics"}};
  slot.set(granted);
  EXPECT_TRUE(require_metrics_access(slot));
  // A longer name that begins with the right capability must not count as a match.
  granted.authz->capabilities = {"reports.pos_metrics_x"};
  slot.set(granted);
  EXPECT_FALSE(require_metrics_access(slot));
}

}  // namespace
}  // namespace velto::metrics
