/*
 * Checks the till figures against numbers worked out by hand. Small builders make orders, tenders,
 * movements, refunds and payment methods, so a case states little beyond the fields it is about.
 * Whole tills sit in one table whose entries pair their rows with a check; a single loop passes
 * each through till_report_figures and hands the result to that check. The steps around the
 * figures (choosing the cash method, splitting refunds, summarizing orders, resolving corrections,
 * narrowing counts) have tests that call them directly. Each test builds its own input, so the
 * tests do not depend on each other's order.
 */
#include "core/till/till_figures.h"

#include <gtest/gtest.h>

#include "base/uuid.h"
#include "rules/reconcile.h"
#include "rules/text.h"

#include <functional>
#include <limits>

namespace velto::till {
namespace {

// The ends of the int64 range, where stored sums must saturate. They are not symmetric: negating
// kMin gives a value one above kMax, which the saturation case relies on.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Cash is decided by the flag, not the name: cash(100, "petty") is a cash tender although its
// method is not "cash".
OrderTender cash(std::int64_t amount, std::string method = "cash") { return {std::move(method), amount, true}; }
OrderTender card(std::int64_t amount, std::string method = "card") { return {std::move(method), amount, false}; }

// An order whose total is the sum of its tenders and whose payment method is that of the first
// tender, or "cash" without tenders. That method also decides a tip that has neither a flag nor a
// method of its own. The total is a plain int64 sum, so the tenders of one order must stay in
// range together.
TillOrderFigures order(std::string okey, std::vector<OrderTender> tenders, std::string status = "completed") {
  TillOrderFigures o;
  o.okey = std::move(okey);
  o.status = std::move(status);
  o.payment_method = tenders.empty() ? "cash" : tenders.front().method;
  for (const OrderTender& t : tenders) o.total_amount += t.amount;
  // Moved last, because the payment method and the total above are read from the same vector.
  o.tenders = std::move(tenders);
  return o;
}

// Adds a tip on top of the order; total_amount and the tenders stay as they were. Passing nullopt
// for is_cash leaves the choice to the tip's method, or to the order's payment method when that is
// absent too.
TillOrderFigures with_tip(TillOrderFigures o, std::int64_t tip, std::optional<bool> is_cash,
                          std::optional<std::string> method = std::nullopt) {
  o.tip_amount = tip;
  o.tip_is_cash = is_cash;
  o.tip_payment_method = std::move(method);
  return o;
}

// The amount is signed as it changes the drawer: a pay-out of 200 is -200. corrects_kind is given
// directly here, so the table does not depend on resolve_cash_corrections.
LedgerCashMovement movement(std::string id, std::string kind, std::int64_t amount,
                                std::optional<std::string> corrects_kind = std::nullopt) {
  LedgerCashMovement m;
  m.id = std::move(id);
  m.kind = std::move(kind);
  m.amount = amount;
  m.corrects_kind = std::move(corrects_kind);
  return m;
}

TillRefundFigures refund(std::string method, std::int64_t amount, bool is_cash, std::int64_t tax = 0,
                         std::int64_t sc = 0) {
  // The aggregate takes its fields in declaration order, with tax and service charge before the
  // cash flag, which differs from this function's parameter order.
  return {std::move(method), amount, tax, sc, is_cash};
}

// A method id made from a short label, so that cases stay readable.
Uuid method_id(std::string_view label) { return Uuid::v5(Uuid{}, label); }

// The same label gives the same id each time, so line() can rebuild the expected id text from the
// label alone. created_at is passed on unparsed, which lets a case supply an unreadable time.
menu::CachedPaymentMethod method(std::string_view id, std::string name, bool is_cash, bool active = true,
                                 std::optional<std::string> created_at = std::nullopt) {
  menu::CachedPaymentMethod m;
  m.id = method_id(id);
  m.name = std::move(name);
  m.is_cash = is_cash;
  m.is_active = active;
  m.created_at = std::move(created_at);
  return m;
}

// `id` is the label of the method's id (method_id).
TillMethodLine line(std::string method, std::optional<std::string_view> id, std::int64_t total, std::uint64_t count,
                    bool is_cash = false) {
  // A method line holds the id as text, so the label goes through method_id and to_string. Without
  // a label the line is expected to carry no id at all.
  std::optional<std::string> id_text;
  if (id) id_text = method_id(*id).to_string();
  return {std::move(method), std::move(id_text), total, count, is_cash};
}

// One till and the check on its figures. The table fills the members by position, so reordering
// them changes what the entries mean. An empty closing is a till without a closing system cash.
struct Case {
  const char* name;
  std::int64_t opening = 0;
  std::optional<std::int64_t> closing;
  std::vector<TillOrderFigures> orders;
  std::vector<LedgerCashMovement> movements;
  std::vector<TillRefundFigures> refunds;
  std::vector<menu::CachedPaymentMethod> methods;
  std::function<void(const TillFigures&)> check;
};

TillFigures run(const Case& c) {
  return till_report_figures(c.opening, c.closing, c.orders, c.movements, c.refunds, c.methods);
}

// The figures of an empty till with the given opening cash, to compare whole records against.
TillFigures empty_till(std::int64_t opening) {
  // Figures not set here stay at zero and the payment summary stays empty. The cash line is
  // present even with no rows, named "cash" when no payment method is known, and carries the
  // expected cash.
  TillFigures f;
  f.computed_expected_cash = f.expected_cash = opening;
  f.method_lines = {line("cash", std::nullopt, opening, 0, true)};
  return f;
}

// A check covers only the figures it names, unless it compares the whole record with one built
// from empty_till. A new figure is therefore covered by the whole-record cases first.
TEST(TillFiguresTest, CaseTable) {
  const std::vector<Case> cases = {
      {"empty till: the drawer is the opening cash, one cash line", 500, std::nullopt, {}, {}, {}, {},
       [](const TillFigures& f) { EXPECT_EQ(f, empty_till(500)); }},
      {"empty closed till: expected cash is the closing system cash", 500, 7000, {}, {}, {}, {},
       [](const TillFigures& f) {
         // The closing figure of 7000 replaces only expected_cash and, through it, the cash line;
         // the drawer computed from the rows is still the opening 500.
         EXPECT_EQ(f.computed_expected_cash, 500);
         EXPECT_EQ(f.expected_cash, 7000);
         EXPECT_TRUE(f.payment_summary.empty());
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", std::nullopt, 7000, 0, true)}));
       }},
      {"a voided order counts only in voided_amount", 500, std::nullopt,
       {with_tip(order("o1", {cash(1000), card(400)}, "voided"), 50, true)}, {}, {}, {},
       [](const TillFigures& f) {
         TillFigures want = empty_till(500);
         // 1000 + 400 from the tenders, without the tip of 50. Comparing the whole record also
         // shows that neither the cash, the tip nor the card part reaches another figure.
         want.voided_amount = 1400;
         EXPECT_EQ(f, want);
       }},
      {"a refunded cash sale refunded in cash here: the drawer gains and loses it", 100, std::nullopt,
       {[] {
          TillOrderFigures o = with_tip(order("o1", {cash(1000)}, "refunded"), 30, true);
          // Tax and service charge are set on the order so that the zero totals below show the
          // refunded status keeping them out, rather than there being nothing to count.
          o.tax_amount = 140;
          o.service_charge_amount = 90;
          return o;
        }()},
       {}, {refund("cash", 1000, true, 140, 90)}, {},
       [](const TillFigures& f) {
         EXPECT_TRUE(f.payment_summary.empty());
         EXPECT_EQ(f.total_payments, 0);
         EXPECT_EQ(f.total_tips, 0);
         EXPECT_EQ(f.total_tax, 0);
         EXPECT_EQ(f.total_service_charge, 0);
         // The refund returns 1000 of the 1030 taken, so the tip of 30 remains and the drawer ends
         // at 130.
         EXPECT_EQ(f.computed_expected_cash, 100 + 1030 - 1000);
         EXPECT_EQ(f.cash_in_refunded_sales, 1030);  // its cash tip included
         EXPECT_EQ(f.refunds_issued_cash, 1000);
         EXPECT_EQ(f.refunds_issued_tax, 140);
         EXPECT_EQ(f.refunds_issued_service_charge, 90);
         // The cash group counts the refunded sale once.
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", std::nullopt, 130, 1, true)}));
       }},
      {"a refunded card sale stays in the tender totals, its refund subtracted", 0, std::nullopt,
       {with_tip(order("o1", {card(800)}, "refunded"), 40, std::nullopt)}, {}, {refund("card", 840, false)}, {},
       [](const TillFigures& f) {
         // The tip has no flag and the payment method is "card", so it joins the card line: 800 +
         // 40 - 840 = 0. The line stays despite its zero total, and the refunded order still
         // counts in it.
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", std::nullopt, 0, 0, true), line("card", std::nullopt, 0, 1)}));
         EXPECT_EQ(f.cash_in_refunded_sales, 0);
       }},
      {"tip cash flag absent: cash exactly when the tip's method is \"cash\"", 0, std::nullopt,
       {with_tip(order("o1", {cash(100)}), 10, std::nullopt),                 // payment method "cash"
        with_tip(order("o2", {cash(100, "Cash")}), 20, std::nullopt),         // "Cash" is not "cash"
        with_tip(order("o3", {card(100)}), 40, std::nullopt, "cash"),         // tip method wins
        with_tip(order("o4", {cash(100)}), 80, std::nullopt, "card"),         // tip by card
        with_tip(order("o5", {card(100)}), 160, false, "cash")},              // the recorded flag wins
       {}, {}, {},
       [](const TillFigures& f) {
         // The tips double from order to order, so each set of them has its own sum and a tip put
         // on the wrong side cannot be hidden by another.
         EXPECT_EQ(f.total_tips, 310);
         EXPECT_EQ(f.cash_tips, 10 + 40);
         EXPECT_EQ(f.non_cash_tips, 20 + 80 + 160);
         // The 300 is the cash of o1, o2 and o4. "Cash" in o2 is still a cash tender by its flag,
         // though its tip is not a cash tip.
         EXPECT_EQ(f.computed_expected_cash, 300 + 10 + 40);
         // Tips never enter the payment summary; a card tip adds to the card line without an order.
         EXPECT_EQ(f.total_payments, 500);
         // Stops this check before the line at index 1 is read, should there be fewer lines.
         ASSERT_EQ(f.method_lines.size(), 2u);
         // 200 comes from the tenders of o3 and o5, and 80 is the tip of o4, which adds money but
         // no order. The 160 of o5 is not here, as its tip method is "cash" and not "card".
         EXPECT_EQ(f.method_lines[1], line("card", std::nullopt, 200 + 80, 2));
       }},
      {"cash movements by effective kind", 1000, std::nullopt, {},
       {movement("m1", "pay_in", 300), movement("m2", "pay_out", -200), movement("m3", "safe_drop", -400),
        movement("m4", "correction", 200, "pay_out"),     // corrects a pay-out
        movement("m5", "correction", -300, "pay_in"),     // corrects a pay-in
        movement("m6", "correction", 50),                 // corrected movement unknown
        movement("m7", "correction", 25, "correction"),   // corrects a correction
        movement("m8", "float_top_up", 70),               // no known kind
        movement("m9", "correction", 5, "mystery")},      // corrects an unknown kind
       {}, {},
       [](const TillFigures& f) {
         // A correction lands in the figure of the kind it corrects: -300 cancels the pay-in, and
         // +200 cancels the pay-out of -200.
         EXPECT_EQ(f.cash_movements_in, 300 - 300);
         EXPECT_EQ(f.cash_movements_out, 200 - 200);
         EXPECT_EQ(f.safe_drops, 400);
         // 50 + 25: corrections whose target is unknown or is itself a correction. The 70 and the
         // 5 have kinds that no separate figure takes, so they appear only in the net.
         EXPECT_EQ(f.cash_adjustments, 75);
         // Comes to -250, every movement included whatever its kind, so the drawer is 1000 - 250 =
         // 750.
         EXPECT_EQ(f.cash_movements_net, 300 - 200 - 400 + 200 - 300 + 50 + 25 + 70 + 5);
         EXPECT_EQ(f.computed_expected_cash, 1000 + f.cash_movements_net);
       }},
      {"closed till: expected cash is the closing figure plus the cash of sales still queued", 0, 9000,
       {[] {
          TillOrderFigures o = with_tip(order("queued", {cash(600), card(100)}), 50, true);
          o.pending_create = true;
          return o;
        }(),
        [] {
          // An amount of 999 found nowhere else, so a voided order counted by mistake would stand
          // out in the sums.
          TillOrderFigures o = order("queued-void", {cash(999)}, "voided");
          o.pending_create = true;
          return o;
        }(),
        [] {
          TillOrderFigures o = order("queued-refunded", {cash(30)}, "refunded");
          o.pending_create = true;
          return o;
        }(),
        order("seen", {cash(2000)})},
       {}, {}, {},
       [](const TillFigures& f) {
         // 650 is the queued cash of 600 with its cash tip of 50; the card part adds nothing. A
         // queued refunded sale adds its 30 as well. The 2000 of "seen" is not queued, so it
         // enters only the computed drawer.
         EXPECT_EQ(f.expected_cash, 9000 + 650 + 30);
         EXPECT_EQ(f.computed_expected_cash, 650 + 30 + 2000);
         // Total and count have different sources: 9680 is the expected cash, while the 3 counts
         // the orders not voided that took cash, "seen" included.
         EXPECT_EQ(f.method_lines[0], line("cash", std::nullopt, 9680, 3, true));
       }},
      {"empty and blank methods: in the summary, never in the method lines", 0, std::nullopt,
       {order("o1", {card(100, ""), card(200, "  "), card(300)})}, {}, {}, {},
       [](const TillFigures& f) {
         EXPECT_EQ(f.payment_summary, (std::vector<PaymentSummaryEntry>{
                                          {"", 100, 1, false}, {"  ", 200, 1, false}, {"card", 300, 1, false}}));
         // The 100 and the 200 belong to no line, so the lines of a till may add up to less than
         // its payment summary.
         EXPECT_EQ(f.method_lines,
                   (std::vector{line("cash", std::nullopt, 0, 0, true), line("card", std::nullopt, 300, 1)}));
       }},
      {"methods differing in letter case are separate; ids by exact name", 0, std::nullopt,
       {order("o1", {card(100, "Card")}), order("o2", {card(200, "card")})}, {}, {},
       {method("id-card", "card", false), method("id-card-2", "card", false)},
       [](const TillFigures& f) {
         EXPECT_EQ(f.payment_summary.size(), 2u);
         // "Card" sorts before "card" because capitals have lower byte values. No entry is named
         // exactly "Card", so it gets no id; "card" takes the first of the two entries with its
         // name.
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", std::nullopt, 0, 0, true),
                                                line("Card", std::nullopt, 100, 1), line("card", "id-card", 200, 1)}));
       }},
      {"a refund by a method without sales gives a negative line", 0, std::nullopt, {}, {},
       {refund("voucher", 250, false), refund("cash", 100, true)}, {},
       [](const TillFigures& f) {
         // Refunds alone create the voucher line and push both totals below zero. The counts stay
         // 0 because they count orders, not refunds.
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", std::nullopt, -100, 0, true),
                                                line("voucher", std::nullopt, -250, 0)}));
         EXPECT_EQ(f.refunds_issued_count, 2u);
         EXPECT_EQ(f.refunds_issued_amount, 350);
         EXPECT_EQ(f.refunds_issued_cash, 100);
         EXPECT_EQ(f.computed_expected_cash, -100);
       }},
      {"no cash sale: the cash line takes the active cash method", 0, std::nullopt, {order("o1", {card(100)})}, {}, {},
       {method("old", "drawer", true, false, "2020-01-01T00:00:00Z"), method("new", "till cash", true, true, "2024-01-01T00:00:00Z"),
        method("c", "card", false)},
       [](const TillFigures& f) {
         // Without a cash tender to name the line, pick_cash_method supplies the name and id. The
         // inactive "drawer" is older but loses to the active method.
         EXPECT_EQ(f.method_lines[0], line("till cash", "new", 0, 0, true));
         EXPECT_EQ(f.method_lines[1], line("card", "c", 100, 1));
       }},
      {"order counts: one order twice by one method counts once; cash and card once each", 0, std::nullopt,
       {order("o1", {card(100), card(50)}), order("o2", {cash(300), card(200)})}, {}, {},
       {method("cash-id", "cash", true)},
       [](const TillFigures& f) {
         // o1 pays 100 + 50 by card and counts once, so card has 350 from 2 orders. "card"
         // precedes "cash" by bytes; the method lines below still put cash first.
         EXPECT_EQ(f.payment_summary, (std::vector<PaymentSummaryEntry>{{"card", 350, 2, false}, {"cash", 300, 1, true}}));
         EXPECT_EQ(f.method_lines,
                   (std::vector{line("cash", "cash-id", 300, 1, true), line("card", std::nullopt, 350, 2)}));
       }},
      {"two differently named cash methods: the label prefers \"cash\", each counts its orders", 0, std::nullopt,
       {order("o1", {cash(100, "petty"), cash(50, "cash")}), order("o2", {cash(70, "drawer")})}, {}, {},
       {method("p", "petty", true), method("c", "cash", true)},
       [](const TillFigures& f) {
         // The cash groups are merged: 100 + 50 + 70 = 220. Their counts are added too, so o1
         // counts under both "petty" and "cash", and two orders give 3.
         EXPECT_EQ(f.method_lines, (std::vector{line("cash", "c", 220, 3, true)}));
       }},
      {"cash methods without \"cash\": the label is the first by bytes", 0, std::nullopt,
       {order("o1", {cash(100, "petty")}), order("o2", {cash(70, "drawer")})}, {}, {}, {},
       [](const TillFigures& f) { EXPECT_EQ(f.method_lines, (std::vector{line("drawer", std::nullopt, 170, 2, true)})); }},
      {"tax and service charge net of refunded shares over counted orders; waivers", 0, std::nullopt,
       {[] {
          TillOrderFigures o = order("o1", {card(1000)});
          o.tax_amount = 150;
          o.service_charge_amount = 100;
          o.refunded_tax = 50;
          o.refunded_service_charge = 33;
          return o;
        }(),
        [] {
          TillOrderFigures o = order("o2", {card(500)});
          o.tax_amount = 70;
          o.service_charge_waived = true;
          o.service_charge_waived_amount = 45;
          return o;
        }(),
        [] {
          // Voided, with the same tax and waiver as o2: counting it would double the 70, the 45
          // and the waiver count.
          TillOrderFigures o = order("o3", {card(500)}, "voided");
          o.tax_amount = 70;
          o.service_charge_waived = true;
          o.service_charge_waived_amount = 45;
          return o;
        }()},
       {}, {}, {},
       [](const TillFigures& f) {
         EXPECT_EQ(f.total_tax, 150 - 50 + 70);
         EXPECT_EQ(f.total_service_charge, 100 - 33);
         EXPECT_EQ(f.service_charge_waived_count, 1);
         EXPECT_EQ(f.service_charge_waived_amount, 45);
         EXPECT_EQ(f.total_payments, 1500);
         // No refund row is given, so the net equals the payments. The refunded shares on o1 lower
         // only tax and service charge.
         EXPECT_EQ(f.net_payments, 1500);
       }},
      {"an order without tenders adds its cash tip alone", 0, std::nullopt,
       {with_tip(order("o1", {}), 60, true)}, {}, {}, {},
       [](const TillFigures& f) {
         EXPECT_EQ(f.computed_expected_cash, 60);
         EXPECT_TRUE(f.payment_summary.empty());
       }},
      {"sums saturate instead of wrapping", kMax, std::nullopt,
       {order("o1", {cash(kMax)}), with_tip(order("o2", {card(1)}), kMax, false), with_tip(order("o3", {card(1)}), kMax, true)},
       {movement("m1", "pay_out", kMin)}, {refund("cash", kMin, true)}, {},
       [](const TillFigures& f) {
         // Opening cash, the tender of o1 and the tip of o3 are kMax each. The kMin movement and
         // the subtracted kMin refund cancel out, which leaves 3 x kMax, cut to kMax.
         EXPECT_EQ(f.computed_expected_cash, kMax);
         EXPECT_EQ(f.total_tips, kMax);  // 2 x max saturates
         EXPECT_EQ(f.cash_tips, kMax);
         EXPECT_EQ(f.non_cash_tips, kMax);  // computed wide: 2 x max - max
         EXPECT_EQ(f.cash_movements_out, kMax);  // -min does not fit
         EXPECT_EQ(f.refunds_issued_amount, kMin);
       }},
  };
  for (const Case& c : cases) {
    // Puts the case name into each failure message. A failed ASSERT leaves only the check it is
    // in, so the remaining cases still run.
    SCOPED_TRACE(c.name);
    c.check(run(c));
  }
}

// The list is shortened from its end, so each step removes the previous winner and shows the next
// rule down.
TEST(TillFiguresTest, PickCashMethodOrder) {
  const std::vector<menu::CachedPaymentMethod> methods = {
      method("1", "card", false),
      method("2", "b", true, true),  // no created_at: after dated ones
      method("3", "a", true, true, "2024-05-01T00:00:00Z"),
      method("4", "z", true, true, "2024-05-01T02:00:00+03:00"),  // earlier instant than "a"
      method("5", "cash", true, false, "not a time"),             // "cash" first, even inactive
  };
  EXPECT_EQ(pick_cash_method(methods)->id, method_id("5"));
  // 02:00 at +03:00 is 23:00Z on the day before, so "z" is the earlier instant although its text
  // sorts after that of "a".
  EXPECT_EQ(pick_cash_method(std::span(methods).first(4))->id, method_id("4"));
  // "b" stands earlier in the list, but a method without a readable time comes after a dated one.
  EXPECT_EQ(pick_cash_method(std::span(methods).first(3))->id, method_id("3"));
  EXPECT_EQ(pick_cash_method(std::span(methods).first(1)), nullptr);
  const std::vector<menu::CachedPaymentMethod> undated = {method("x", "q", true, false), method("y", "r", true, true),
                                                          method("w", "s", true, true)};
  EXPECT_EQ(pick_cash_method(undated)->id, method_id("y"));  // active first, then list order
}

TEST(TillFiguresTest, ProRataSplitsOfOneOrder) {
  using Rows = std::vector<std::pair<std::string, RefundSplit>>;
  const auto split = [](std::vector<RefundShareInput> refunds) { return collect_refund_rows(1000, 150, 100, refunds); };
  // 333 of 1000 is 49.95 of the tax and 33.3 of the service charge, rounded to 50 and 33. The
  // second refund gets 100 and 67, so the parts add up to exactly 150 and 100.
  EXPECT_EQ(split({{"a", 333, {}}, {"b", 667, {}}}), (Rows{{"a", {50, 33}}, {"b", {100, 67}}}));
  EXPECT_EQ(split({{"a", 500, {}}, {"b", 500, {}}}), (Rows{{"a", {75, 50}}, {"b", {75, 50}}}));
  EXPECT_EQ(split({{"a", 1000, {}}}), (Rows{{"a", {150, 100}}}));
  // Beyond the total, further refunds get nothing.
  EXPECT_EQ(split({{"a", 900, {}}, {"b", 300, {}}, {"c", 50, {}}}), (Rows{{"a", {135, 90}}, {"b", {15, 10}}, {"c", {0, 0}}}));
  // Stated parts are kept and still advance the running sum.
  EXPECT_EQ(split({{"a", 500, RefundSplit{1, 2}}, {"b", 500, {}}}), (Rows{{"a", {1, 2}}, {"b", {75, 50}}}));
  // An order of no positive total gives only stated parts.
  EXPECT_EQ(collect_refund_rows(0, 150, 100, std::vector<RefundShareInput>{{"a", 10, {}}}), (Rows{{"a", {0, 0}}}));
  // The running sum saturates rather than wrapping.
  EXPECT_EQ(collect_refund_rows(kMax, kMax, 0, std::vector<RefundShareInput>{{"a", kMax, {}}, {"b", kMax, {}}}),
            (Rows{{"a", {kMax, 0}}, {"b", {0, 0}}}));
}

// Money parts come from the order JSON and the rest from the row's columns, so each row pairs its
// own JSON with column values that exercise one rule.
TEST(TillFiguresTest, OrderSummariesFromRowsAndJson) {
  const auto row = [](std::string okey, std::string raw) {
    TillOrderRow r;
    r.okey = std::move(okey);
    r.status = "completed";
    r.payment_method = "cash";
    r.total_amount = 100;
    r.raw = std::move(raw);
    return r;
  };
  std::vector<TillOrderRow> rows = {
      row("a", R"({"tax_amount":12.5,"service_charge_amount":-30,"service_charge_waived_amount":9,"service_charge_waived_by":"mgr"})"),
      row("b", "not json"),
      row("c", R"({"tax_amount":18446744073709551615,"service_charge_waived_by":""})"),
      row("a", R"({})"),  // the same key again gets no tenders
  };
  // Acknowledged and with an open create command at once, to show that the acknowledgement alone
  // rules out pending_create.
  rows[1].acked = 1;
  rows[1].create_pending = 1;
  rows[1].tip_is_cash = 0;
  rows[1].server_id = "S-b";
  rows[2].create_pending = 1;
  // A value other than 0 or 1, to show that it is read as true.
  rows[2].tip_is_cash = 7;
  TillPayments payments = {{"a", {cash(100)}}, {"z", {cash(5)}}};
  const auto out = summarize_till_orders(std::move(rows), payments);
  ASSERT_EQ(out.size(), 4u);
  // 12.5 is a JSON number but not an integer, so it counts as 0 instead of being rounded. The
  // negative integer below is kept as it is.
  EXPECT_EQ(out[0].tax_amount, 0);
  EXPECT_EQ(out[0].service_charge_amount, -30);
  EXPECT_EQ(out[0].service_charge_waived_amount, 9);
  EXPECT_TRUE(out[0].service_charge_waived);
  EXPECT_EQ(out[0].tenders, (std::vector{cash(100)}));
  // An unrecorded flag must stay absent: turned into false, it would stop the tip's method from
  // deciding. A recorded 0, as in the next row, does become false.
  EXPECT_FALSE(out[0].tip_is_cash.has_value());

  EXPECT_EQ(out[1].tax_amount, 0);
  EXPECT_FALSE(out[1].service_charge_waived);
  EXPECT_FALSE(out[1].pending_create);  // acknowledged
  EXPECT_EQ(out[1].tip_is_cash, false);
  EXPECT_EQ(out[1].server_id, "S-b");
  // JSON that cannot be read costs only the parts taken from it; the total comes from its column.
  EXPECT_EQ(out[1].total_amount, 100);
  EXPECT_TRUE(out[1].tenders.empty());

  EXPECT_EQ(out[2].tax_amount, 0);  // above the int64 range
  EXPECT_FALSE(out[2].service_charge_waived);
  EXPECT_TRUE(out[2].pending_create);
  EXPECT_EQ(out[2].tip_is_cash, true);

  EXPECT_TRUE(out[3].tenders.empty());
  EXPECT_EQ(payments.size(), 1u);  // "z" stays: no row took it
}

// The rows are given out of report order, so the test covers both the lookup of corrected
// movements and the sorting.
TEST(TillFiguresTest, CashMovementsGetTheKindTheyCorrectAndTheReportOrder) {
  const auto row = [](std::string ckey, std::optional<std::string> server_id, std::string kind, std::string created_at,
                      std::optional<std::string> corrects_id = std::nullopt) {
    TillCashRow r;
    r.ckey = std::move(ckey);
    r.server_id = std::move(server_id);
    r.kind = std::move(kind);
    r.created_at = std::move(created_at);
    r.corrects_id = std::move(corrects_id);
    return r;
  };
  const std::vector<TillCashRow> rows = {
      row("k1", "S1", "pay_out", "2024-07-15T10:00:00+03:00"),                    // 07:00Z
      row("k2", std::nullopt, "correction", "2024-07-15T08:30:00Z", "S1"),        // names the server id
      row("k3", std::nullopt, "correction", "2024-07-15T07:00:00Z", "k1"),        // names the local key, same instant as k1
      row("k4", std::nullopt, "correction", "yesterday", "elsewhere"),            // another till's movement
      row("k0", std::nullopt, "pay_in", ""),                                      // no time
  };
  const auto out = resolve_cash_corrections(rows);
  std::vector<std::string> ids;
  for (const auto& m : out) ids.push_back(m.id);
  // Unreadable times first (by id), then by instant, equal instants by id bytes.
  EXPECT_EQ(ids, (std::vector<std::string>{"k0", "k4", "S1", "k3", "k2"}));
  EXPECT_EQ(out[2].corrects_kind, std::nullopt);
  // k3 names its target by the local key, although the report shows that movement as S1. k2 below
  // names it by the server id, and both find the pay-out.
  EXPECT_EQ(out[3].corrects_kind, "pay_out");
  EXPECT_EQ(out[4].corrects_kind, "pay_out");
  // The reference is kept even when no movement of this till matches it; only the kind stays
  // unknown.
  EXPECT_EQ(out[1].corrects_id, "elsewhere");
  EXPECT_EQ(out[1].corrects_kind, std::nullopt);
}

// Two ways to treat a number that does not fit: clamp_to_i32 moves it to the nearest limit, while
// narrow_count_u32 gives none, so the caller has to handle it.
TEST(TillFiguresTest, NarrowingHoldsOrRefuses) {
  EXPECT_EQ(rules::clamp_to_i32(4294967296), 2147483647);
  // The limit is written as a subtraction because 2147483648 does not fit a 32-bit int, so its
  // negated literal would have a wider type.
  EXPECT_EQ(rules::clamp_to_i32(-4294967296), -2147483647 - 1);
  EXPECT_EQ(rules::clamp_to_i32(-5), -5);
  EXPECT_EQ(narrow_count_u32(4294967295), 4294967295u);
  // 4294967296 is 2 to the power 32, which a plain cast to 32 bits would turn into 0; the -1 below
  // would become 4294967295.
  EXPECT_EQ(narrow_count_u32(4294967296), std::nullopt);
  EXPECT_EQ(narrow_count_u32(-1), std::nullopt);
  // Text of white space alone counts as no text, and other text loses the white space around it.
  EXPECT_EQ(rules::opt_text_owned(" \t\n"), std::nullopt);
  EXPECT_EQ(rules::opt_text_owned("  note  "), "note");
}

}  // namespace
}  // namespace velto::till
