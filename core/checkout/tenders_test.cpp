/*
 * Checks the tender summary, the quick cash steps and the currency digits against fixed figures.
 * Summaries compared whole are written in member order, so reordering the fields of
 * TenderSummaryView would change what these expectations mean.
 */
#include "core/checkout/tenders.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto::checkout {
namespace tenders_test {

using Legs = std::vector<std::pair<std::string, std::int64_t>>;

TEST(TenderSummaryTest, CashDueChangeAndSplits) {
  // A tip paid by card raises the total but not the cash due.
  EXPECT_EQ(tender_summary_of({.total_minor = 1000, .tip_minor = 100, .tendered_minor = 2000, .whole_bill = true}),
            (TenderSummaryView{1100, 1000, 1000, 0, 0, 1000, "order.total", false, true}));
  // A cash tip is due in cash: 1100 against 1000 tendered leaves 100 short.
  EXPECT_EQ(tender_summary_of({.total_minor = 1000, .tip_minor = 100, .tip_is_cash = true, .tendered_minor = 1000}),
            (TenderSummaryView{1100, 1100, 0, 100, 0, 1000, "order.subtotal", true, true}));
  // Only legs above 0 count as paid; overpaid legs leave a negative remainder.
  const Legs legs{{"a", 600}, {"b", 0}, {"c", -50}};
  EXPECT_EQ(tender_summary_of({.total_minor = 1000, .splits = legs, .no_extras = true}).split_paid_minor, 600);
  EXPECT_EQ(tender_summary_of({.total_minor = 1000, .splits = legs, .no_extras = true}).split_left_minor, 400);
  // whole_bill is left false here; only that together with no_extras set makes the summary not
  // final.
  EXPECT_FALSE(tender_summary_of({.total_minor = 1000, .splits = legs, .no_extras = true}).is_final);
  const Legs over{{"a", 1500}};
  EXPECT_EQ(tender_summary_of({.total_minor = 1000, .splits = over}).split_left_minor, -500);
  // Extremes saturate rather than wrap.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The tip is not cash, so cash due stays at kMax. Taking the minimum from it would give about
  // twice kMax, which must saturate in short_minor, as total plus tip must in total_minor.
  const TenderSummaryView huge = tender_summary_of({.total_minor = kMax, .tip_minor = kMax,
                                                    .tendered_minor = std::numeric_limits<std::int64_t>::min()});
  EXPECT_EQ(huge.total_minor, kMax);
  EXPECT_EQ(huge.short_minor, kMax);
}

TEST(CashQuickTendersTest, StepsAboveTheAmountDue) {
  using V = std::vector<CashQuickTenderView>;
  // An amount equal to a step is offered that step: 5000 EGP gives 50 first. 1200 JPY gets one
  // entry because 2000 is the last step, and 2500 JPY lies above it. For " kwd " the unit is 1000,
  // so 4500 needs step 5, not 50.
  struct Case {
    std::int64_t amount;
    std::string currency;
    V expected;
  } cases[] = {
      {4500, "EGP", V{{5000, "50"}, {10000, "100"}}},
      {5000, "EGP", V{{5000, "50"}, {10000, "100"}}},
      {1200, "JPY", V{{2000, "2000"}}},
      {2500, "JPY", V{}},
      {4500, " kwd ", V{{5000, "5"}, {10000, "10"}}},
      {0, "EGP", V{}},
      {-1, "EGP", V{}},
      {1, "USD", V{{500, "5"}, {1000, "10"}}},
  };
  for (const Case& c : cases) {
    // The amount and currency identify the failing row, as these rows have no names.
    SCOPED_TRACE(std::to_string(c.amount) + " " + c.currency);
    EXPECT_EQ(cash_quick_tenders_for(c.amount, c.currency), c.expected);
  }
}

TEST(CurrencyExponentTest, TableAndFallbacks) {
  EXPECT_EQ(currency_exponent("OMR"), 3);
  EXPECT_EQ(currency_exponent("xof"), 0);
  EXPECT_EQ(currency_exponent("EGP"), 2);
  // Four characters fail the length test, so the KWD prefix is never looked up.
  EXPECT_EQ(currency_exponent("KWDX"), 2);
  EXPECT_EQ(currency_exponent(""), 2);
  // Blanks alone leave nothing after trimming and take the early return.
  EXPECT_EQ(currency_exponent("  "), 2);
}

}  // namespace tenders_test
}  // namespace velto::checkout
