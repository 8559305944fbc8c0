#include "core/till_ops/till_report_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/ledger_ops/till_report_view.h"
#include "core/print/text_draw.h"
#include "core/till/till_test_fixture.h"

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
  v.cash_sales = 2500;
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
  v.cash_sales = 40800;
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
                      {"card", "Card", false, 9000, "disagreed", 9500, "Terminal slip lost", false},
                      {"wallet", "Wallet", false, 1500, "checked", std::nullopt, std::nullopt, false}};
  return v;
}

// The block from the row captioned `first` to the row captioned `last`, as (caption, signed figure).
std::vector<std::pair<std::string, std::int64_t>> block(const std::vector<TillReportRow>& rows, const std::string& first,
                                                        const std::string& last) {
  const auto from = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.left == first; });
  const auto to = std::find_if(from, rows.end(), [&](const auto& r) { return r.left == last; });
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (auto it = from; it != rows.end() && it <= to; ++it) {
    EXPECT_TRUE(it->amount_minor.has_value()) << it->left;
    out.emplace_back(it->left, static_cast<std::int64_t>(it->amount_minor.value_or(0)));
  }
  return out;
}

// The cash reconciliation prints every figure the expected cash is made of, each read from its
// own figure; a drawer figure that is off shows as a block that does not add up. The mirror: a
// day with other drawer movements (a safe drop) and no refund, in Arabic.
TEST(TillReportLayout, TheCashReconciliationReadsEachRowFromItsOwnFigure) {
  till::TillReportView drop = day_with_a_refund();
  drop.refunds = drop.refunds_cash = drop.refunds_count = 0;
  drop.cash_movements_net = -4000;  // in 20.00, out 10.00 and a 50.00 safe drop
  drop.expected_cash = 86800;
  till::TillReportView off = day_with_a_refund();
  off.expected_cash = 90000;  // 27.00 more than the rows hold
  const auto en = till_report_labels("en", cairo());
  const auto ar = till_report_labels("ar", cairo());
  struct Case {
    const char* what;
    const TillReportLabels& l;
    till::TillReportView view;
    std::vector<std::pair<std::string, std::int64_t>> parts;  // caption and signed figure, by hand
  };
  const Case cases[] = {
      {"a cash refund", en, day_with_a_refund(),
       {{en.opening_cash, 50000}, {en.cash_sales, 40800}, {en.cash_in, 2000}, {en.cash_out, -1000},
        {en.refunds_cash, -4500}, {en.expected_cash, 87300}}},
      {"a safe drop, in Arabic", ar, drop,
       {{ar.opening_cash, 50000}, {ar.cash_sales, 40800}, {ar.cash_in, 2000}, {ar.cash_out, -1000},
        {ar.cash_moves, -5000}, {ar.expected_cash, 86800}}},
      {"an expected cash the rows do not make", en, off,
       {{en.opening_cash, 50000}, {en.cash_sales, 40800}, {en.cash_in, 2000}, {en.cash_out, -1000},
        {en.refunds_cash, -4500}, {en.expected_cash, 90000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = till_report_rows(c.view, "EGP", c.l, {});
    EXPECT_EQ(block(rows, c.l.opening_cash, c.l.expected_cash), c.parts);
  }

  const auto rows = till_report_rows(day_with_a_refund(), "EGP", en, {});
  const auto has = [&](const std::string& left, const std::string& right) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.left == left && r.right == right; });
  };
  EXPECT_TRUE(has("1 refund", "\u221245.00 EGP"));
  // The drawer's operations print the paid-out cash as the amount taken out, with a hyphen-minus;
  // the reconciliation's signed figures take the minus sign.
  std::vector<std::string> paid_out;
  for (const auto& r : rows) {
    if (r.left == en.cash_out) paid_out.push_back(r.right);
  }
  EXPECT_EQ(paid_out, (std::vector<std::string>{"-10.00 EGP", "\u221210.00 EGP"}));
  // One sale in two legs counts once in each method: the row names payments, not sales.
  EXPECT_TRUE(has(en.payments_taken, "6"));
  const auto no_refund = till_report_rows(drop, "EGP", en, {});
  EXPECT_FALSE(std::any_of(no_refund.begin(), no_refund.end(), [&](const auto& r) { return r.left.ends_with("refund") || r.left.ends_with("refunds"); }));
}

// Each counted method: its system total, what was counted (a method checked as right: its total),
// the difference (none a plain 0.00, as the drawer's; any other signed) and the note of a
// disagreement.
TEST(TillReportLayout, EveryCountedMethodShowsItsCountAndDifference) {
  const auto en = till_report_labels("en", cairo());
  const auto rows = till_report_rows(day_with_a_refund(), "EGP", en, {});
  std::vector<std::string> lines;
  const auto from = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.left == "PAYMENT CHECK"; });
  ASSERT_NE(from, rows.end());
  for (auto it = from + 1; it != rows.end() && it->style != TillReportRow::Style::section_break; ++it)
    lines.push_back(it->left + (it->right.empty() ? "" : " | " + it->right));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Cash | 873.00 EGP", "\u2713 Checked", "  Declared | 873.00 EGP", "  Difference | 0.00 EGP",
                       "Card | 90.00 EGP", "\u2717 Doesn't match \u2066" "95.00 EGP\u2069", "Terminal slip lost",
                       "  Declared | 95.00 EGP", "  Difference | +5.00 EGP",
                       "Wallet | 15.00 EGP", "\u2713 Checked", "  Declared | 15.00 EGP", "  Difference | 0.00 EGP"}));
}

// A till a person adds up by hand, from its ledger rows: 500.00 opening; sales of 45.00 in cash,
// 30.00 cash + 70.00 card with a 5.00 cash tip, 115.00 by card, and 20.00 in cash voided; 20.00
// paid in, 10.00 paid out, a 50.00 safe drop and a 12.00 cash refund. The sales put 80.00 in the
// drawer (45.00 + 30.00 + 5.00), so it holds 500 + 80 + 20 - 10 - 50 - 12 = 528.00.
class TillReportOfALedgerTest : public till::test::TillFixture {};

TEST_F(TillReportOfALedgerTest, TheCashRowsAddUpToTheDrawerAPersonCounts) {
  till("T1", R"("opening_cash":50000,"teller_name":"Mona")");
  sale("s1", "T1", R"("total_amount":4500,"payment_legs":[{"method":"cash","amount":4500,"is_cash":true}])");
  sale("s2", "T1",
       R"("total_amount":10000,"payment_method":"card","tip_amount":500,"tip_payment_method":"cash",)"
       R"("payment_legs":[{"method":"cash","amount":3000,"is_cash":true},{"method":"card","amount":7000,"is_cash":false}])");
  sale("s3", "T1", R"("total_amount":11500,"payment_method":"card","payment_legs":[{"method":"card","amount":11500,"is_cash":false}])");
  sale("s4", "T1", R"("total_amount":2000,"status":"voided","payment_legs":[{"method":"cash","amount":2000,"is_cash":true}])");
  movement("m1", "T1", "pay_in", 2000, "2024-07-15T10:00:00Z");
  movement("m2", "T1", "pay_out", -1000, "2024-07-15T11:00:00Z");
  movement("m3", "T1", "safe_drop", -5000, "2024-07-15T12:00:00Z");
  refund("r1", "s1", "T1", 1200, "2024-07-15T13:00:00Z");

  auto view = ledger_ops::ledger_till_report_view(*store, "T1", [](std::string_view code) { return std::string(code); });
  ASSERT_TRUE(view && *view);
  EXPECT_EQ((*view)->cash_sales, 8000);
  EXPECT_EQ((*view)->expected_cash, 52800);
  const auto en = till_report_labels("en", cairo());
  EXPECT_EQ(block(till_report_rows(**view, "EGP", en, {}), en.opening_cash, en.expected_cash),
            (std::vector<std::pair<std::string, std::int64_t>>{{en.opening_cash, 50000},
                                                                {en.cash_sales, 8000},
                                                                {en.cash_in, 2000},
                                                                {en.cash_out, -1000},
                                                                {en.cash_moves, -5000},
                                                                {en.refunds_cash, -1200},
                                                                {en.expected_cash, 52800}}));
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
