/*
 * Checks the billing arithmetic in three ways: hand-worked tables of inputs and results,
 * randomised properties such as shares adding up to their total, and a text file of generated
 * vectors. The tables build their inputs through small helpers, some of which the vector test
 * reuses. For the vectors, MatchPythonDecimal cuts each line at its arrow, run_vector picks the
 * function by operation name and prints its result, and the two texts must match exactly. The
 * tests share no mutable state, so their order does not matter.
 */
#include "rules/money.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>

#include "rules/discount.h"
#include "testing/test_data.h"

namespace velto::rules {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Parses a decimal literal for a test. The ASSERT macros need a function returning void, so
// EXPECT_TRUE is used: unparsable text marks the test as failed and the code carries on with a
// default Decimal.
Decimal decimal_of(std::string_view text) {
  auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

// Takes the rates as text so that 0.14 reaches the code as exactly 0.14, which a double cannot
// hold.
BillSettings settings(std::string_view tax, std::string_view service, bool inclusive, bool service_taxable) {
  return BillSettings{decimal_of(tax), decimal_of(service), inclusive, service_taxable};
}

BillAmounts amounts(std::int64_t s, std::int64_t d, std::int64_t sc, std::int64_t t, std::int64_t total,
                    std::int64_t pre) {
  return BillAmounts{s, d, sc, t, total, pre};
}

TEST(MoneyTest, TaxAndServiceExamples) {
  struct Case {
    const char* name;
    std::int64_t subtotal, discount;
    BillSettings s;
    BillAmounts expected;
  };
  // 12345 less 1000 leaves 11345, with a service charge of 1361.4, so 1361. Taxed on top, 12706 x
  // 0.14 = 1778.84 gives 1779 and a total of 14485. With inclusive prices the total stays 12706
  // and the tax is 12706 - 12706 / 1.14, or 1560. The discount is held between 0 and the subtotal,
  // and a negative subtotal charges nothing. An inclusive rate of -1 makes the divisor 1 + rate
  // zero, which must yield no tax.
  const Case cases[] = {
      {"exclusive", 12345, 1000, settings("0.14", "0.12", false, true), amounts(12345, 1000, 1361, 1779, 14485, 12706)},
      {"inclusive", 12345, 1000, settings("0.14", "0.12", true, true), amounts(12345, 1000, 1361, 1560, 12706, 11146)},
      {"untaxed service", 12345, 1000, settings("0.14", "0.12", false, false),
       amounts(12345, 1000, 1361, 1588, 14294, 12706)},
      {"discount above subtotal", 500, 900, settings("0", "0", false, true), amounts(500, 500, 0, 0, 0, 0)},
      {"negative discount", 500, -20, settings("0", "0", false, true), amounts(500, 0, 0, 0, 500, 500)},
      {"negative subtotal", -700, 100, settings("0.14", "0.12", false, true), amounts(-700, 0, 0, 0, 0, 0)},
      {"divisor zero", 1000, 0, settings("-1", "0", true, true), amounts(1000, 0, 0, 0, 1000, 1000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tax_and_service(c.subtotal, c.discount, c.s), c.expected) << c.name;
  }
}

TEST(MoneyTest, RateToBpsExamples) {
  // Rates up to 1 count as fractions and larger ones as percentages, so 1 is 10000 but 1.5 is 150.
  // Results stay within 0 to 10000, and NaN or infinity gives 0. Ties go to the even neighbour:
  // 1234.5 becomes 1234, 1.5 becomes 2 and 0.5 becomes 0.
  const std::pair<double, std::int64_t> cases[] = {
      {0.14, 1400}, {14, 1400},    {1, 10000},     {1.5, 150},     {150, 10000}, {-0.1, 0},
      {0.12345, 1234}, {0.00015, 2}, {0.00005, 0}, {std::nan(""), 0}, {INFINITY, 0},
  };
  for (const auto& [rate, bps] : cases) EXPECT_EQ(rate_to_bps(rate), bps) << rate;
}

TEST(MoneyTest, DecimalConversions) {
  EXPECT_EQ(decimal_from_f64(0.14).to_string(), "0.14");
  EXPECT_EQ(decimal_from_f64(1e21).to_string(), "1000000000000000000000");
  EXPECT_TRUE(decimal_from_f64(std::nan("")).is_zero());
  // Ties go to the even neighbour on both sides of zero, unlike the half-away rounding of
  // percent_of_amount_minor.
  EXPECT_EQ(decimal_round_to_i64(decimal_of("2.5")), 2);
  EXPECT_EQ(decimal_round_to_i64(decimal_of("3.5")), 4);
  EXPECT_EQ(decimal_round_to_i64(decimal_of("-2.5")), -2);
  // The range is judged after rounding: once the .4 is dropped, what is left is exactly the
  // largest int64.
  EXPECT_EQ(decimal_round_to_i64(decimal_of("9223372036854775807.4")), kMax);
  EXPECT_EQ(decimal_round_to_i64(decimal_of("9223372036854775808")), 0);  // no int64 form
}

TEST(MoneyTest, PercentOfAmountExamples) {
  // 999 x 0.125 is 124.875, so 125. The result is held between 0 and the amount, so a fixed 5000
  // gives 999 and a fixed -5 gives 0.
  EXPECT_EQ(percent_of_amount_minor(999, BillDiscount::rate(decimal_of("0.125"))), 125);
  EXPECT_EQ(percent_of_amount_minor(999, BillDiscount::fixed(decimal_of("5000"))), 999);
  EXPECT_EQ(percent_of_amount_minor(999, BillDiscount::fixed(decimal_of("-5"))), 0);
  EXPECT_EQ(percent_of_amount_minor(-999, BillDiscount::rate(decimal_of("0.5"))), 0);
  EXPECT_EQ(percent_of_amount_minor(999, BillDiscount::none()), 0);
  EXPECT_EQ(percent_of_amount_minor(1000, BillDiscount::fixed(decimal_of("100.5"))), 101);  // half away, not even
}

TEST(MoneyTest, DivRoundHalfUpExamples) {
  // Ties go towards positive infinity: 2.5 becomes 3, but -2.5 becomes -2. A divisor of zero or
  // below gives 0. The last row is a tie at the top of the range, where adding half the divisor to
  // kMax in 64 bits would overflow.
  const std::array<std::array<std::int64_t, 3>, 11> cases{{
      {5, 2, 3}, {-5, 2, -2}, {-3, 2, -1}, {7, 3, 2}, {1, 4, 0}, {2, 4, 1},
      {5, 0, 0}, {5, -2, 0}, {kMax, 1, kMax}, {kMin, 1, kMin}, {kMax, 2, kMax / 2 + 1},
  }};
  for (const auto& [a, b, q] : cases) EXPECT_EQ(div_round_half_up(a, b), q) << a << "/" << b;
}

TEST(MoneyTest, PriceBillLinesExamples) {
  const BillSettings none = settings("0", "0", false, true);
  struct Case {
    const char* name;
    PriceLine row;
    LineAmounts expected;
  };
  // A row is amount, unit price, reward units and staff cover; the result is staff cover, reward
  // cover and net. Staff cover comes off first and rewards take at most what is left: 1000 - 800
  // leaves 200 for a 500 unit. Staff cover is not capped here, hence the net of -500.
  const Case cases[] = {
      {"one reward unit", {1000, 500, 1, 0}, {0, 500, 500}},
      {"reward stops at the row", {1000, 500, 3, 0}, {0, 1000, 0}},
      {"staff cover first", {1000, 500, 1, 800}, {800, 200, 0}},
      {"negative reward units", {1000, 500, -2, 0}, {0, 0, 1000}},
      {"staff beyond the row", {1000, 500, 0, 1500}, {1500, 0, -500}},
  };
  for (const auto& c : cases) {
    const PriceLine rows[] = {c.row};
    // One row, no discount and zero rates, so the bill's subtotal must equal that row's net, even
    // a negative one.
    const PricedLines p = price_bill_lines(rows, BillDiscount::none(), none);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0], c.expected) << c.name;
    EXPECT_EQ(p.bill.subtotal_minor, c.expected.net_minor) << c.name;
  }
  const PricedLines empty = price_bill_lines({}, BillDiscount::rate(decimal_of("0.1")), settings("0.14", "0.12", false, true));
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(empty.bill, BillAmounts{});

  // The discount is taken from the sum of the nets.
  const PriceLine rows[] = {{1000, 500, 1, 0}, {3000, 1000, 0, 0}};
  // The nets are 500 and 3000, so the discount is 10% of 3500, not of the gross 4000. Tax is 3150
  // x 0.14 = 441.
  const PricedLines p = price_bill_lines(rows, BillDiscount::rate(decimal_of("0.1")), settings("0.14", "0", false, true));
  EXPECT_EQ(p.reward_cover_minor, 500);
  EXPECT_EQ(p.bill, amounts(3500, 350, 0, 441, 3591, 3150));
}

TEST(MoneyTest, LineTotalsAndCaps) {
  const AddonPrice addons[] = {{200, 2}, {50, 1}};
  const std::int64_t optionals[] = {30, 20};
  EXPECT_EQ(line_total_minor(addons, optionals, 3, 1000), 3 * (400 + 50 + 1000 + 50));
  EXPECT_EQ(extras_total_minor(addons, optionals), 500);
  EXPECT_EQ(line_total_minor({}, {}, -2, 700), -1400);  // plain arithmetic: no clamp
  // Out of range is refused, never wrapped.
  EXPECT_EQ(line_total_minor({}, {}, 2, kMax), std::nullopt);
  EXPECT_EQ(line_total_minor({}, {}, kMax, kMax), std::nullopt);
  const AddonPrice huge[] = {{kMax, kMax}, {kMax, kMax}, {kMax, kMax}};
  EXPECT_EQ(extras_total_minor(huge, {}), std::nullopt);
  EXPECT_EQ(line_total_minor(huge, {}, 1, 0), std::nullopt);
  // Quantity 0 gives 0 although the sum per unit has no int64 form: the range is judged on the
  // result, not on the steps.
  EXPECT_EQ(line_total_minor(huge, {}, 0, 0), 0);
  EXPECT_EQ(line_total_minor({}, {}, 1, kMin), kMin);
  // kMax + kMax - kMax passes through a value beyond int64, so the running sum has to be wider
  // than the result.
  const AddonPrice back_in_range[] = {{kMax, 1}, {kMax, 1}, {kMax, -1}};
  EXPECT_EQ(extras_total_minor(back_in_range, {}), kMax);
  EXPECT_EQ(line_total_minor(back_in_range, {}, 1, 0), kMax);
  EXPECT_EQ(line_total_minor(back_in_range, {}, -1, 1), kMin);  // 2^63 per unit, back in range

  // The arguments are units, cap and unit value: 3 x 200 = 600 fits under 1000 but is cut to 500
  // by the next cap. A negative cap counts as zero, and kMax x kMax must not wrap before the cap
  // applies.
  EXPECT_EQ(capped_units_value(3, 1000, 200), 600);
  EXPECT_EQ(capped_units_value(3, 500, 200), 500);
  EXPECT_EQ(capped_units_value(3, -5, 200), 0);
  EXPECT_EQ(capped_units_value(0, 500, 200), 0);
  EXPECT_EQ(capped_units_value(3, 500, 0), 0);
  EXPECT_EQ(capped_units_value(kMax, 777, kMax), 777);
}

TEST(MoneyTest, ProRataExample) {
  const std::int64_t refunds[] = {333, 333, 334};
  const ProRataShares expected[] = {{47, 33}, {46, 34}, {47, 33}};
  std::int64_t before = 0;
  // Each share is the rounded cumulative part less what earlier refunds took, so rounding errors
  // do not pile up. For the part of 140, 333 gives 46.62, so 47; 666 gives 93.24, so 93 - 47 = 46;
  // 1000 gives 140 - 93 = 47.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pro_rata_minor(1000, 140, 100, before, refunds[i]), expected[i]) << i;
    before += refunds[i];
  }
  EXPECT_EQ(pro_rata_minor(0, 140, 100, 0, 10), ProRataShares{});
  EXPECT_EQ(pro_rata_minor(-1, 140, 100, 0, 10), ProRataShares{});
  EXPECT_EQ(pro_rata_minor(1000, 140, 100, 900, 500), (ProRataShares{14, 10}));  // capped at the total
}

TEST(MoneyTest, SplitProRataExamples) {
  const std::int64_t zero[] = {0, 0, 0};
  // All-zero weights share evenly. Rounding the running totals 3.33, 6.67 and 10 gives 3, 7 and
  // 10, which puts the odd unit in the middle.
  EXPECT_EQ(split_pro_rata(10, zero), (std::vector<std::int64_t>{3, 4, 3}));
  const std::int64_t two[] = {1000, 600};
  EXPECT_EQ(split_pro_rata(300, two), (std::vector<std::int64_t>{188, 112}));
  EXPECT_TRUE(split_pro_rata(300, {}).empty());
  // A weight below zero counts as zero, and a total below zero gives zeros rather than negative
  // shares.
  const std::int64_t mixed[] = {-5, 10, 0};
  EXPECT_EQ(split_pro_rata(-50, mixed), (std::vector<std::int64_t>{0, 0, 0}));
  EXPECT_EQ(split_pro_rata(7, mixed), (std::vector<std::int64_t>{0, 7, 0}));
}

TEST(MoneyTest, TendersAndChange) {
  // The first argument less the other two, held between 0 and 999999; an absent first argument
  // gives 0. The rows with kMax and kMin must reach a bound without wrapping.
  EXPECT_EQ(clamp_remaining_minor(2000000, 500000, 0), 999999);
  EXPECT_EQ(clamp_remaining_minor(400, 500, 0), 0);
  EXPECT_EQ(clamp_remaining_minor(std::nullopt, 500, 0), 0);
  EXPECT_EQ(clamp_remaining_minor(1000, 500, 200), 300);
  EXPECT_EQ(clamp_remaining_minor(kMax, kMin, kMin), 999999);
  EXPECT_EQ(clamp_remaining_minor(kMin, kMax, kMax), 0);

  const TenderLeg legs[] = {{500, 1}, {0, 2}, {-30, 3}, {-40, 4}};
  EXPECT_EQ(tender_sum_mismatch(legs, 430), (TenderSum{false, 430}));
  EXPECT_EQ(tender_sum_mismatch(legs, 500), (TenderSum{true, 430}));
  // The first negative leg in list order, not the lowest: -30 is returned although -40 follows.
  EXPECT_EQ(first_negative_amount(legs), (TenderLeg{-30, 3}));
  const TenderLeg fine[] = {{500, 1}, {0, 2}};
  EXPECT_EQ(first_negative_amount(fine), std::nullopt);
  const TenderLeg huge[] = {{kMax, 1}, {kMax, 2}};
  // The reported sum saturates at kMax, which equals the expected amount, yet the flag is true:
  // the comparison has to use the unsaturated sum.
  EXPECT_EQ(tender_sum_mismatch(huge, kMax), (TenderSum{true, kMax}));
}

TEST(MoneyTest, SumCostsExamples) {
  using K = CostSum::Kind;
  struct Case {
    const char* name;
    std::vector<CostEntry> entries;
    CostSum expected;
  };
  const double nan = std::nan("");
  // The first row is 2 x 1.25 = 2.5, rounded away from zero to 3; the entry without a cost is left
  // out and sets partial. Quantities are checked even where the cost is absent, so a NaN there
  // makes the sum invalid. 2^63 is accepted as kMax, while the next double, 2^63 + 2048, is
  // refused.
  const Case cases[] = {
      {"example", {{2, 1.25}, {0.5, std::nullopt}}, {K::total, 3, true}},
      {"negative quantity", {{-1, 2.0}}, {K::invalid, 0, false}},
      {"empty", {}, {K::none, 0, false}},
      {"nothing costed", {{1, std::nullopt}}, {K::none, 0, true}},
      {"all costed", {{2, 0.25}, {1, 0.25}}, {K::total, 1, false}},  // 0.75 rounds to 1
      {"half away", {{1, 2.5}}, {K::total, 3, false}},
      {"nan quantity without cost", {{nan, std::nullopt}}, {K::invalid, 0, false}},
      {"negative cost", {{1, -0.01}}, {K::invalid, 0, false}},
      {"infinite cost", {{1, INFINITY}}, {K::invalid, 0, false}},
      {"product overflows", {{1e300, 1e300}}, {K::invalid, 0, false}},
      {"2^63 is the int64 maximum", {{9223372036854775808.0, 1}}, {K::total, kMax, false}},
      {"beyond 2^63", {{9223372036854777856.0, 1}}, {K::invalid, 0, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(sum_costs_rounded(c.entries), c.expected) << c.name;
}

TEST(MoneyTest, HugeValuesSaturateInsteadOfOverflowing) {
  // kMax plus service charge and tax cannot fit, so the total saturates; a wrapped sum would turn
  // negative.
  const BillAmounts b = tax_and_service(kMax, 0, settings("0.14", "0.12", false, true));
  EXPECT_EQ(b.total_minor, kMax);
  EXPECT_GT(b.tax_minor, 0);
  const BillAmounts inc = tax_and_service(kMax, 0, settings("0.14", "0.12", true, true));
  EXPECT_EQ(inc.total_minor, kMax);
  const PriceLine rows[] = {
      {kMax, kMax, 0, 0}, {kMax, kMax, kMax, kMin}, {kMin, 0, 0, kMax}, {kMax, 0, 0, 0}, {kMax, 0, 0, 0}};
  const PricedLines p = price_bill_lines(rows, BillDiscount::none(), settings("0.14", "0.12", false, true));
  EXPECT_EQ(p.lines[1].staff_cover_minor, kMin);
  EXPECT_EQ(p.lines[1].reward_cover_minor, kMax);
  EXPECT_EQ(p.lines[2].net_minor, kMin);
  EXPECT_EQ(p.bill.subtotal_minor, kMax);
  EXPECT_EQ(p.bill.total_minor, kMax);
}

TEST(PriceBillTest, Examples) {
  BillInput in;
  // A row holds add-ons, optionals, quantity, base price, reward units, staff cover and deal cut,
  // in that order.
  in.rows.push_back(BillRow{{}, {}, 2, 500, 0, 0, 0});
  in.discount_kind = 2;
  in.discount_value = 1500;
  in.tax_rate = 0.14;
  const auto fixed = price_bill(in);
  ASSERT_TRUE(fixed);
  // Discount kind 2 is a fixed amount: 1500 is cut to the subtotal of 1000, which leaves nothing
  // to tax.
  EXPECT_EQ(*fixed, (PricedBill{1000, 0, 0, 1000, 0, 0, 0, 0, 0}));

  // 3 x 1000 less a deal cut of 500 is 2500, a unit of 833 (truncated), which one reward unit covers.
  in = BillInput{};
  in.rows.push_back(BillRow{{}, {}, 3, 1000, 1, 0, 500});
  EXPECT_EQ(price_bill(in)->subtotal_minor, 1667);
  EXPECT_EQ(price_bill(in)->reward_cover_minor, 833);

  // Staff cover is used only without reward units, and held to the row's amount.
  in = BillInput{};
  in.rows.push_back(BillRow{{}, {}, 2, 1500, 0, 2000, 0});
  EXPECT_EQ(price_bill(in)->subtotal_minor, 1000);
  in.rows[0].staff_cover_minor = 4000;
  EXPECT_EQ(price_bill(in)->staff_cover_minor, 3000);
  EXPECT_EQ(price_bill(in)->subtotal_minor, 0);

  // A combo of quantity 2 as its pick rows: 2 x (3000 + 500 + 200) + 2 x 2000.
  in = BillInput{};
  in.rows.push_back(BillRow{{{200, 1}}, {}, 2, 3500, 0, 0, 0});
  in.rows.push_back(BillRow{{}, {}, 2, 2000, 0, 0, 0});
  EXPECT_EQ(price_bill(in)->subtotal_minor, 11400);

  // Percent discount, service charge, change.
  in = BillInput{};
  in.rows.push_back(BillRow{{}, {}, 1, 12345, 0, 0, 0});
  in.discount_kind = 1;
  in.discount_value = 0.1;
  in.tax_rate = 0.14;
  in.service_charge_rate = 0.12;
  in.service_charge_taxable = true;
  in.tendered_minor = 20000;
  in.extra_minor = 100;
  const auto p = price_bill(in);
  ASSERT_TRUE(p);
  // Kind 1 is a rate, and 1234.5 becomes the 1235 used here. 11110 plus 1333 service and 1742 tax
  // is 14185, so the change is 20000 - 14185 - 100 = 5715. PricedBill lists the tax before the
  // service charge, the reverse of amounts.
  const BillAmounts b = tax_and_service(12345, 1235, settings("0.14", "0.12", false, true));
  EXPECT_EQ(*p, (PricedBill{12345, 0, 0, 1235, 11110, b.tax_minor, b.service_charge_minor, b.total_minor,
                            20000 - b.total_minor - 100}));

  // A row whose total leaves the int64 range cannot be priced.
  in = BillInput{};
  in.rows.push_back(BillRow{{}, {}, 1'000'000'000, 1'000'000'000'000, 0, 0, 0});
  EXPECT_EQ(price_bill(in), std::nullopt);
}

// ---- properties ------------------------------------------------------------------------------

// The tax is inside the prices only when the untaxed figures already make the total. Sums that
// leave the int64 range are never equal: wrapped in 64 bits, the last two rows would read true.
TEST(MoneyTest, SaleTaxInclusiveOnlyWhenTheTotalHoldsTheTax) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t subtotal, discount, service, delivery, tax, total;
    bool inclusive;
  };
  // The untaxed figure is subtotal less discount plus service and delivery: the second row makes
  // 1000 - 100 + 50 + 25 = 975, its total.
  const Case cases[] = {
      {1000, 0, 0, 0, 140, 1000, true},
      {1000, 100, 50, 25, 120, 975, true},
      {1000, 0, 0, 0, 0, 1000, false},       // no tax
      {1000, 0, 0, 0, 140, 1140, false},     // tax added on top
      {1000, 0, 0, 0, -5, 1000, false},      // a negative tax is none
      {kMax, kMax, kMax, kMax, kMax, kMax, false},
      {kMax, -1, 0, 0, 1, kMin, false},      // kMax + 1 wraps to kMin
      {kMax, 0, kMax, 2, 1, 0, false},       // 2^64 wraps to 0
      {kMin, 0, kMax, 1, 1, 0, true},        // in range after all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.subtotal << " " << c.discount << " " << c.service << " " << c.delivery
                                    << " " << c.tax << " " << c.total);
    EXPECT_EQ(sale_tax_inclusive(c.subtotal, c.discount, c.service, c.delivery, c.tax, c.total), c.inclusive);
  }
}

TEST(MoneyPropertyTest, SplitProRataAddsUp) {
  std::mt19937_64 rng(20250114);
  auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  for (int iter = 0; iter < 20000; ++iter) {
    const int n = static_cast<int>(pick(1, 40));
    const int shape = static_cast<int>(pick(0, 3));
    std::vector<std::int64_t> weights(n);
    for (auto& w : weights) {
      // The shapes go from plain weights to mixed signs with many zeros, then sums past 64 bits,
      // then the full int64 range.
      switch (shape) {
        case 0: w = pick(0, 5000); break;
        case 1: w = pick(-10, 10); break;
        case 2: w = pick(0, kMax); break;  // sums far beyond 64 bits
        default: w = pick(kMin, kMax); break;
      }
    }
    const std::int64_t total = iter % 3 == 0 ? pick(kMin, kMax) : pick(0, 1'000'000);
    const std::vector<std::int64_t> shares = split_pro_rata(total, weights);
    ASSERT_EQ(shares.size(), weights.size());
    // Kept in 128 bits so that the check itself cannot overflow: 40 shares of at most kMax fit
    // easily.
    __int128 sum = 0;
    for (std::int64_t s : shares) {
      ASSERT_GE(s, 0);
      sum += s;
    }
    ASSERT_EQ(sum, std::max<std::int64_t>(total, 0)) << "iteration " << iter;
  }
}

TEST(MoneyPropertyTest, ProRataRefundsAddUpToTheParts) {
  std::mt19937_64 rng(7);
  auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  for (int iter = 0; iter < 5000; ++iter) {
    // Up to the range the decimal holds, and now and then far past it.
    const std::int64_t total = iter % 10 == 0 ? pick(1, kMax) : pick(1, 280'000'000'000'000);
    const std::int64_t a = pick(0, total);
    const std::int64_t b = iter % 7 == 0 ? pick(0, kMax) : pick(0, total);
    const int refunds = static_cast<int>(pick(1, 12));
    std::int64_t before = 0;
    __int128 sum_a = 0, sum_b = 0;
    for (int r = 0; r < refunds; ++r) {
      // The last refund takes all that is left, so the refunds sum to exactly total; earlier ones
      // take at most half of the remainder and may be 0.
      const std::int64_t now = r + 1 == refunds ? total - before : pick(0, (total - before) / 2);
      const ProRataShares s = pro_rata_minor(total, a, b, before, now);
      ASSERT_GE(s.share_a, 0);
      ASSERT_GE(s.share_b, 0);
      sum_a += s.share_a;
      sum_b += s.share_b;
      before += now;
    }
    ASSERT_EQ(sum_a, a) << "iteration " << iter;
    ASSERT_EQ(sum_b, b) << "iteration " << iter;
  }
}

// ---- generated vectors (Python's decimal; see scripts/gen-money-vectors.py) -------------------

double f64_of(std::string_view hex) {
  // Reads the bits of the double in hex, so NaN, infinities and the last bit arrive unchanged:
  // 3ff0000000000000 is 1.0.
  std::uint64_t bits = std::stoull(std::string(hex), nullptr, 16);
  return std::bit_cast<double>(bits);
}

// Keeps empty pieces, so 3,,5 gives three. A text without separators gives one piece, which is why
// a list with no elements needs its own word, empty.
std::vector<std::string> split_on(std::string_view s, char sep) {
  std::vector<std::string> out;
  if (s == "empty") return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// Only a lone dash means absent; -5 is still read as a number. opt_text writes the same dash back.
std::optional<std::int64_t> opt_i64(const std::string& s) {
  if (s == "-") return std::nullopt;
  return std::stoll(s);
}

std::string opt_text(std::optional<std::int64_t> v) { return v ? std::to_string(*v) : "-"; }

// The result of one vector line, written as the generator writes it.
std::string run_vector(const std::string& op, std::istringstream& args) {
  std::ostringstream got;
  if (op == "tax") {
    std::int64_t s, x;
    std::string tax, sc;
    int incl, taxable;
    args >> s >> x >> tax >> sc >> incl >> taxable;
    const BillAmounts b = tax_and_service(s, x, settings(tax, sc, incl, taxable));
    got << b.discount_minor << ' ' << b.service_charge_minor << ' ' << b.tax_minor << ' ' << b.total_minor << ' '
        << b.pre_tax_total_minor;
  } else if (op == "percent") {
    std::string kind, value;
    std::int64_t base;
    args >> kind >> base >> value;
    got << percent_of_amount_minor(base, kind == "rate" ? BillDiscount::rate(decimal_of(value))
                                                        : BillDiscount::fixed(decimal_of(value)));
  } else if (op == "bps") {
    std::string bits;
    args >> bits;
    got << rate_to_bps(f64_of(bits));
  } else if (op == "round_even") {
    std::string d;
    args >> d;
    got << decimal_round_to_i64(decimal_of(d));
  } else if (op == "divhalf") {
    std::int64_t a, b;
    args >> a >> b;
    got << div_round_half_up(a, b);
  } else if (op == "prorata") {
    std::int64_t t, a, b, before, now;
    args >> t >> a >> b >> before >> now;
    const ProRataShares s = pro_rata_minor(t, a, b, before, now);
    got << s.share_a << ' ' << s.share_b;
  } else if (op == "split") {
    std::int64_t total;
    std::string weights_text;
    args >> total >> weights_text;
    std::vector<std::int64_t> weights;
    for (const auto& w : split_on(weights_text, ',')) weights.push_back(std::stoll(w));
    const auto shares = split_pro_rata(total, weights);
    for (std::size_t i = 0; i < shares.size(); ++i) got << (i ? "," : "") << shares[i];
  } else if (op == "costs") {
    std::string text;
    args >> text;
    std::vector<CostEntry> entries;
    for (const auto& e : split_on(text, ';')) {
      const auto parts = split_on(e, '@');
      // An entry is quantity@cost, both as bit patterns, with a dash for no cost.
      entries.push_back(CostEntry{f64_of(parts[0]), parts[1] == "-" ? std::nullopt : std::optional(f64_of(parts[1]))});
    }
    const CostSum c = sum_costs_rounded(entries);
    const char* partial = c.partial ? "true" : "false";
    if (c.kind == CostSum::Kind::invalid) got << "invalid";
    if (c.kind == CostSum::Kind::none) got << "none " << partial;
    if (c.kind == CostSum::Kind::total) got << "total " << c.total_minor << ' ' << partial;
  } else if (op == "lines") {
    std::string dkind, dvalue, tax, sc, rows_text;
    int incl, taxable;
    args >> dkind >> dvalue >> tax >> sc >> incl >> taxable >> rows_text;
    std::vector<PriceLine> rows;
    for (const auto& r : split_on(rows_text, ',')) {
      const auto f = split_on(r, ':');
      rows.push_back(PriceLine{std::stoll(f[0]), std::stoll(f[1]), std::stoll(f[2]), std::stoll(f[3])});
    }
    // For none the value is read from the line but not parsed, so any word can fill its place.
    const BillDiscount d = dkind == "none"   ? BillDiscount::none()
                           : dkind == "rate" ? BillDiscount::rate(decimal_of(dvalue))
                                             : BillDiscount::fixed(decimal_of(dvalue));
    const PricedLines p = price_bill_lines(rows, d, settings(tax, sc, incl, taxable));
    got << p.reward_cover_minor << ' ' << p.staff_cover_minor << ' ' << p.bill.subtotal_minor << ' '
        << p.bill.discount_minor << ' ' << p.bill.service_charge_minor << ' ' << p.bill.tax_minor << ' '
        << p.bill.total_minor << ' ' << p.bill.pre_tax_total_minor << ' ';
    if (p.lines.empty()) got << "empty";
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
      got << (i ? "," : "") << p.lines[i].reward_cover_minor << ':' << p.lines[i].net_minor;
    }
  } else if (op == "discount") {
    std::string kind, dtype, value, amount, percent;
    std::int64_t base;
    args >> kind >> dtype >> value >> amount >> percent >> base;
    std::optional<PresetValue> preset;
    // A preset exists only if its value does; its type can be absent on its own, which is a
    // different case.
    if (value != "-") preset = PresetValue{dtype == "-" ? std::nullopt : std::optional(dtype), decimal_of(value)};
    const auto r = discount_amount_minor(kind, preset, opt_i64(amount), opt_i64(percent), base);
    if (r) {
      got << opt_text(r->amount_minor) << ' ' << opt_text(r->percent_bps);
    } else {
      got << "none";
    }
  } else {
    // This text does not match a real result, so a misspelt operation fails its line instead of
    // being skipped.
    got << "unknown op";
  }
  return got.str();
}

TEST(MoneyVectorsTest, MatchPythonDecimal) {
  const auto path = testing::test_data_path("rules/testdata/money_vectors.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::string line;
  int line_no = 0, cases = 0, failures = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << "line " << line_no;
    std::istringstream args(line.substr(0, arrow));
    std::string op;
    args >> op;
    const std::string expected = line.substr(arrow + 4);
    const std::string got = run_vector(op, args);
    ++cases;
    // The count rises only on a mismatch, because the left side is tested first. The first 20 are
    // shown in full and later ones only counted, which keeps the log short.
    if (got != expected && ++failures <= 20) {
      ADD_FAILURE() << "line " << line_no << ": " << line << "\n  got " << got;
    }
  }
  EXPECT_EQ(failures, 0);
  // Without this, an empty or cut-off file would pass, as it holds no mismatch to find.
  EXPECT_GT(cases, 3000);
}

}  // namespace
}  // namespace velto::rules
