#include "core/till_ops/till_report_layout.h"

#include <gtest/gtest.h>

#include "testing/mono_png.h"
#include "testing/raster_probe.h"

namespace velto::till_ops {
namespace {

using testing::MonoPicture;

TimeZone cairo() { return *TimeZone::locate("Africa/Cairo"); }

MonoPicture picture(const print::MonoRaster& r) { return {r.width, r.rows, r.bytes}; }

till::TillReportView closed_report() {
  till::TillReportView v;
  v.teller_name = "Karim";
  v.opened_at = "2024-07-01T06:00:00Z";
  v.closed_at = "2024-07-01T15:30:00Z";
  v.generated_at = "2024-07-01T15:31:00Z";
  v.is_open = false;
  v.opening_cash = 9000;
  v.opening_cash_was_edited = true;
  v.opening_cash_original = 10000;
  v.opening_cash_edit_reason = "Counted again with the manager";
  v.expected_cash = 10000;
  v.closing_cash_declared = 9800;
  v.total_payments = 7500;
  v.voided = 1200;
  v.cash_in = 500;
  v.cash_out = 2000;
  v.payments = {{"Cash", true, 3, 4500}, {"Card", false, 2, 3000}};
  v.cash_movements = {{-500, "", "Omar", "2024-07-01T10:15:00Z"}, {0, "Float top-up", "Omar", "2024-07-01T11:00:00Z"}};
  v.device_code = "D1";
  v.order_number_first = 17;
  v.order_number_last = 42;
  v.opened_while_another_open = true;
  v.verification = "unverified";
  v.spot_views = {{"s1", "Hana", std::string(""), "2024-07-01T12:00:00Z", true, false},
                  {"s2", "Omar", std::nullopt, "2024-07-01T13:00:00Z", false, false}};
  v.reconciliation = {
      {"m-cash", "Cash", true, 4500, "checked", std::nullopt, "ignored", false},
      {"m-card", "", false, 3000, "disagreed", 2900, "Terminal total differs", false},
      {"m-wallet", "Wallet", false, 0, "pending", std::nullopt, std::nullopt, false},
  };
  v.old_bills_count = 0;
  v.held_orders_left_open = 2;
  v.held_orders_left_open_total_minor = 4200;
  return v;
}

till::TillReportView interim_report() {
  till::TillReportView v = closed_report();
  v.is_open = true;
  v.closed_at = std::nullopt;
  v.closing_cash_declared = std::nullopt;
  v.reconciliation.clear();
  v.spot_views.clear();
  v.opened_while_another_open = false;
  v.verification = "server";
  v.old_bills_count = std::nullopt;
  v.held_orders_left_open = 0;
  return v;
}

std::vector<ledger_ops::OrderSummaryView> orders() {
  ledger_ops::OrderSummaryView a;
  a.display_number = "A-12";
  a.created_at = "2024-07-01T09:05:00Z";
  a.total_amount = 4500;
  a.payment_method = "Cash";
  a.status = "paid";
  ledger_ops::OrderSummaryView b;
  b.order_number = 17;
  b.created_at = "2024-07-01T10:40:00Z";
  b.total_amount = 1200;
  b.status = "voided";
  ledger_ops::OrderSummaryView c;
  c.created_at = "not a time";
  c.total_amount = 3000;
  c.payment_method = "Card";
  return {a, b, c};
}

print::MonoRaster render(const till::TillReportView& v, std::string_view language, std::uint32_t width,
                         const std::vector<ledger_ops::OrderSummaryView>& list = orders()) {
  return render_till_report_raster(v, "EGP", till_report_labels(language, cairo()), list, width);
}

TEST(TillReportLayout, RenderedReportsMatchTheirReferences) {
  for (const char* language : {"en", "ar"})
    for (std::uint32_t width : {576u, 384u}) {
      const std::string suffix = std::string("_") + language + "_" + std::to_string(width);
      EXPECT_EQ(testing::check_print_reference("till_closed" + suffix, picture(render(closed_report(), language, width))), "");
      EXPECT_EQ(testing::check_print_reference("till_interim" + suffix, picture(render(interim_report(), language, width, {}))), "");
    }
}

// Each payment method's count line takes the count's plural form in either language.
TEST(TillReportLayout, TheOrderCountTakesTheCountsPluralForm) {
  struct Case {
    std::int64_t count;
    const char* english;
    const char* arabic;
  };
  for (const Case& c : {Case{0, "0 orders", "0 طلب"}, Case{1, "1 order", "طلب واحد"}, Case{2, "2 orders", "طلبان"},
                        Case{3, "3 orders", "3 طلبات"}, Case{11, "11 orders", "11 طلبًا"},
                        Case{100, "100 orders", "100 طلب"}, Case{103, "103 orders", "103 طلبات"}}) {
    EXPECT_EQ(till_report_order_count("en", c.count), c.english) << c.count;
    EXPECT_EQ(till_report_order_count("ar-EG", c.count), c.arabic) << c.count;
  }
}

TEST(TillReportLayout, SectionBreaksAreTwoRowsAtEveryWidth) {
  for (const auto& [width, margin] : {std::pair{576u, 16u}, {384u, 11u}, {500u, 14u}}) {
    const MonoPicture p = picture(render(interim_report(), "en", width, {}));
    EXPECT_EQ(p.width, width);
    // After the header, facts, payments and drawer; before the voids and the closing line.
    const auto breaks = testing::row_runs(testing::solid_rows(p, margin, width - margin - 1));
    ASSERT_EQ(breaks.size(), 6u) << width;
    for (const auto& run : breaks) EXPECT_EQ(run.second, 2u);
    // The title's ink starts below the top margin.
    std::uint32_t first = 0;
    while (first < p.rows && !testing::ink_span(p, first)) ++first;
    EXPECT_GE(first, margin);
  }
}

TEST(TillReportLayout, LinesTheViewDoesNotCallForAreNotDrawn) {
  auto same = [](const till::TillReportView& a, const till::TillReportView& b) {
    return render(a, "en", 576) == render(b, "en", 576);
  };
  // An open till ignores closed_at: printed-at line and interim marker, no closed row.
  till::TillReportView open_with_close = interim_report();
  open_with_close.closed_at = "2024-07-01T15:30:00Z";
  EXPECT_TRUE(same(open_with_close, interim_report()));
  // A verification differing only in case shows no badge.
  till::TillReportView upper = interim_report();
  upper.verification = "Unverified";
  EXPECT_TRUE(same(upper, interim_report()));
  upper.verification = "unverified";
  EXPECT_FALSE(same(upper, interim_report()));
  // A note on a checked method is not printed; a blank reason prints no reason line.
  till::TillReportView checked = closed_report();
  checked.reconciliation[0].note = std::nullopt;
  EXPECT_TRUE(same(checked, closed_report()));
  till::TillReportView no_reason = closed_report();
  no_reason.opening_cash_edit_reason = "   ";
  till::TillReportView absent_reason = closed_report();
  absent_reason.opening_cash_edit_reason = std::nullopt;
  EXPECT_TRUE(same(no_reason, absent_reason));
  // A device code with only the first number shows the code alone; an empty code no row.
  till::TillReportView first_only = closed_report();
  first_only.order_number_last = std::nullopt;
  till::TillReportView neither = closed_report();
  neither.order_number_first = std::nullopt;
  neither.order_number_last = std::nullopt;
  EXPECT_TRUE(same(first_only, neither));
  till::TillReportView empty_code = closed_report();
  empty_code.device_code = "";
  till::TillReportView no_code = closed_report();
  no_code.device_code = std::nullopt;
  EXPECT_TRUE(same(empty_code, no_code));
  // No held bills left open: no section, whatever their total.
  till::TillReportView none_held = interim_report();
  none_held.held_orders_left_open_total_minor = 999;
  EXPECT_TRUE(same(none_held, interim_report()));
}

TEST(TillReportLayout, ExtremeFiguresPrintWithoutWrapping) {
  till::TillReportView v = closed_report();
  v.cash_out = INT64_MIN;
  v.expected_cash = INT64_MAX;
  v.closing_cash_declared = INT64_MIN;
  v.opening_cash = INT64_MIN;
  v.opening_cash_original = INT64_MAX;
  v.payments = {{"Cash", true, INT64_MAX, 1}, {"Card", false, INT64_MAX, 1}};
  v.cash_movements = {{INT64_MIN, "", "Omar", "x"}};
  EXPECT_GT(render(v, "en", 576).rows, 0u);
}

}  // namespace
}  // namespace velto::till_ops
