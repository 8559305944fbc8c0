#include "core/till_ops/till_report_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/print/text_draw.h"

#include "testing/mono_png.h"
#include "testing/raster_probe.h"

namespace velto::till_ops {
namespace {

using testing::MonoPicture;

TimeZone cairo() { return *TimeZone::locate("Africa/Cairo"); }

MonoPicture picture(const print::MonoRaster& r) { return {r.width, r.rows, r.bytes}; }

// A closed till's report; its names, methods and notes as an Arabic-speaking branch writes them when
// `arabic`.
till::TillReportView closed_report(bool arabic = false) {
  const auto say = [arabic](const char* en, const char* ar) { return std::string(arabic ? ar : en); };
  till::TillReportView v;
  v.teller_name = say("Karim", "كريم");
  v.opened_at = "2024-07-01T06:00:00Z";
  v.closed_at = "2024-07-01T15:30:00Z";
  v.generated_at = "2024-07-01T15:31:00Z";
  v.is_open = false;
  v.opening_cash = 9000;
  v.opening_cash_was_edited = true;
  v.opening_cash_original = 10000;
  v.opening_cash_edit_reason = say("Counted again with the manager", "اتعدّت تاني مع المدير");
  v.expected_cash = 10000;
  v.closing_cash_declared = 9800;
  v.total_payments = 7500;
  v.voided = 1200;
  v.cash_in = 500;
  v.cash_out = 2000;
  v.cash_movements_net = -1500;
  v.payments = {{say("Cash", "نقدي"), true, 3, 4500}, {say("Card", "بطاقة"), false, 2, 3000}};
  v.cash_movements = {{-500, "", say("Omar", "عمر"), "2024-07-01T10:15:00Z"},
                      {0, say("Float top-up", "تزويد الفكّة"), say("Omar", "عمر"), "2024-07-01T11:00:00Z"}};
  v.device_code = "D1";
  v.order_number_first = 17;
  v.order_number_last = 42;
  v.opened_while_another_open = true;
  v.verification = "unverified";
  v.spot_views = {{"s1", say("Hana", "هنا"), std::string(""), "2024-07-01T12:00:00Z", true, false},
                  {"s2", say("Omar", "عمر"), std::nullopt, "2024-07-01T13:00:00Z", false, false}};
  v.reconciliation = {
      {"m-cash", say("Cash", "نقدي"), true, 4500, "checked", std::nullopt, say("ignored", "متجاهلة"), false},
      {"m-card", "", false, 3000, "disagreed", 2900, say("Terminal total differs", "إجمالي الماكينة مختلف"), false},
      {"m-wallet", say("Wallet", "محفظة"), false, 0, "pending", std::nullopt, std::nullopt, false},
  };
  v.old_bills_count = 0;
  v.held_orders_left_open = 2;
  v.held_orders_left_open_total_minor = 4200;
  return v;
}

till::TillReportView interim_report(bool arabic = false) {
  till::TillReportView v = closed_report(arabic);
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

std::vector<ledger_ops::OrderSummaryView> orders(bool arabic = false) {
  ledger_ops::OrderSummaryView a;
  a.display_number = "A-12";
  a.created_at = "2024-07-01T09:05:00Z";
  a.total_amount = 4500;
  a.payment_method = arabic ? "نقدي" : "Cash";
  a.status = "paid";
  ledger_ops::OrderSummaryView b;
  b.order_number = 17;
  b.created_at = "2024-07-01T10:40:00Z";
  b.total_amount = 1200;
  b.status = "voided";
  ledger_ops::OrderSummaryView c;
  c.created_at = "not a time";
  c.total_amount = 3000;
  c.payment_method = arabic ? "بطاقة" : "Card";
  return {a, b, c};
}

print::MonoRaster render(const till::TillReportView& v, std::string_view language, std::uint32_t width,
                         const std::vector<ledger_ops::OrderSummaryView>& list = orders(false)) {
  return render_till_report_raster(v, "EGP", till_report_labels(language, cairo()), list, width);
}

TEST(TillReportLayout, RenderedReportsMatchTheirReferences) {
  for (const char* language : {"en", "ar"})
    for (std::uint32_t width : {576u, 384u}) {
      const bool arabic = std::string_view(language) == "ar";
      const std::string suffix = std::string("_") + language + "_" + std::to_string(width);
      EXPECT_EQ(testing::check_print_reference("till_closed" + suffix,
                                               picture(render(closed_report(arabic), language, width, orders(arabic)))), "");
      EXPECT_EQ(testing::check_print_reference("till_interim" + suffix, picture(render(interim_report(arabic), language, width, {}))), "");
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

// The day of the till: 500.00 opening, 408.00 taken in cash, 20.00 paid in, 10.00 paid out and a
// 45.00 cash refund: 873.00 expected; the card counted at 95.00 against 90.00.
till::TillReportView day_with_a_refund() {
  till::TillReportView v = closed_report();
  v.opening_cash = 50000;
  v.opening_cash_was_edited = false;
  v.payments = {{"Cash", true, 5, 40800}, {"Card", false, 1, 9000}};
  v.total_payments = 49800;
  v.cash_in = 2000;
  v.cash_out = 1000;
  v.cash_movements_net = 1000;
  v.cash_movements = {{2000, "Change", "Mona", "2024-07-01T10:15:00Z"}, {-1000, "Milk", "Mona", "2024-07-01T11:00:00Z"}};
  v.refunds = 4500;
  v.refunds_cash = 4500;
  v.refunds_count = 1;
  v.expected_cash = 87300;
  v.closing_cash_declared = 87300;
  v.reconciliation = {{"cash", "Cash", true, 87300, "checked", 87300, std::nullopt, false},
                      {"card", "Card", false, 9000, "disagreed", 9500, std::nullopt, false}};
  return v;
}

// The cash reconciliation prints every figure the expected cash is made of, and they add up; the
// payments end with the refunds; each counted method shows its count and its difference. The
// mirror: a day with other drawer movements (a safe drop) and no refund, in Arabic.
TEST(TillReportLayout, TheCashReconciliationAddsUpToTheExpectedCash) {
  using Style = TillReportRow::Style;
  const auto block = [](const std::vector<TillReportRow>& rows, const std::string& first, const std::string& last) {
    const auto from = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.left == first; });
    const auto to = std::find_if(from, rows.end(), [&](const auto& r) { return r.left == last; });
    return std::vector<TillReportRow>(from, to == rows.end() ? to : to + 1);
  };
  struct Case {
    std::string language;
    till::TillReportView view;
    std::vector<std::pair<std::string, std::int64_t>> parts;  // the block's caption and signed figure
  };
  till::TillReportView drop = day_with_a_refund();
  drop.refunds = drop.refunds_cash = drop.refunds_count = 0;
  drop.cash_movements_net = -4000;  // in 20.00, out 10.00 and a 50.00 safe drop
  drop.expected_cash = 50000 + 40800 - 4000;
  const auto en = till_report_labels("en", cairo());
  const auto ar = till_report_labels("ar", cairo());
  const Case cases[] = {
      {"en", day_with_a_refund(),
       {{en.opening_cash, 50000}, {en.cash_sales, 40800}, {en.cash_in, 2000}, {en.cash_out, -1000},
        {en.refunds_cash, -4500}, {en.expected_cash, 87300}}},
      {"ar", drop,
       {{ar.opening_cash, 50000}, {ar.cash_sales, 40800}, {ar.cash_in, 2000}, {ar.cash_out, -1000},
        {ar.cash_moves, -5000}, {ar.expected_cash, 86800}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const TillReportLabels l = till_report_labels(c.language, cairo());
    const auto rows = till_report_rows(c.view, "EGP", l, {});
    const auto recon = block(rows, l.opening_cash, l.expected_cash);
    std::vector<std::pair<std::string, std::int64_t>> parts;
    std::int64_t sum = 0;
    for (const TillReportRow& r : recon) {
      ASSERT_TRUE(r.amount_minor.has_value()) << r.left;
      parts.emplace_back(r.left, static_cast<std::int64_t>(*r.amount_minor));
      if (r.left != l.expected_cash) sum += static_cast<std::int64_t>(*r.amount_minor);
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(sum, c.view.expected_cash);
    EXPECT_EQ(recon.back().style, Style::total_row);
    EXPECT_EQ(recon.back().right, print::money_text(c.view.expected_cash, "EGP"));
  }

  const TillReportLabels l = till_report_labels("en", cairo());
  const auto rows = till_report_rows(day_with_a_refund(), "EGP", l, {});
  const auto has = [&](const std::string& left, const std::string& right) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.left == left && r.right == right; });
  };
  EXPECT_TRUE(has("Refunds \u00b7 \u20661\u2069", "\u221245.00 EGP"));
  EXPECT_TRUE(has("  Declared", "95.00 EGP"));
  EXPECT_TRUE(has("  Difference", "+5.00 EGP"));
  EXPECT_TRUE(has("  Difference", "+0.00 EGP"));
  const auto no_refund = till_report_rows(drop, "EGP", l, {});
  EXPECT_FALSE(std::any_of(no_refund.begin(), no_refund.end(), [&](const auto& r) { return r.left.starts_with(l.refunds); }));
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
