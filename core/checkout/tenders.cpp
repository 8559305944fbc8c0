/*
 * Derives the figures shown while a payment is entered, and the round cash amounts to offer for
 * it. tender_summary_amounts repacks its arguments for tender_summary_of, which does the
 * arithmetic. cash_quick_tenders_for scales a fixed list of steps by the digits that
 * currency_exponent reports.
 */
#include "core/checkout/tenders.h"

#include <algorithm>
#include <array>

#include "base/wide_int.h"

namespace velto::checkout {
namespace {

// One operand is widened before the addition, so the sum cannot overflow before it is cut to the
// int64 range.
std::int64_t tender_add(std::int64_t a, std::int64_t b) { return saturate_i64(static_cast<i128>(a) + b); }
std::int64_t tender_sub(std::int64_t a, std::int64_t b) { return saturate_i64(static_cast<i128>(a) - b); }
std::int64_t at_least_1_or_0(std::int64_t v) { return v < 1 ? 0 : v; }

}  // namespace

TenderSummaryView tender_summary_of(const TenderFigures& f) {
  TenderSummaryView v;
  const bool tipped = f.tip_minor > 0;
  v.total_minor = tipped ? tender_add(f.total_minor, f.tip_minor) : f.total_minor;
  v.cash_due_minor = f.tip_is_cash && tipped ? tender_add(f.total_minor, f.tip_minor) : f.total_minor;
  // Both differences read cash_due_minor, so it must be set first. At most one of them is above 0:
  // 1000 tendered against 1100 due gives change 0 and short 100.
  v.change_minor = at_least_1_or_0(tender_sub(f.tendered_minor, v.cash_due_minor));
  v.short_minor = at_least_1_or_0(tender_sub(v.cash_due_minor, f.tendered_minor));
  i128 paid = 0;
  for (const auto& [method, amount] : f.splits) {
    if (amount > 0) paid += amount;
  }
  v.split_paid_minor = saturate_i64(paid);
  // Measured against the total without the tip, so a tip never adds to what the split legs still
  // have to cover.
  v.split_left_minor = tender_sub(f.total_minor, v.split_paid_minor);
  v.label_key = f.whole_bill ? "order.total" : "order.subtotal";
  v.is_subtotal = !f.whole_bill;
  v.is_final = f.whole_bill || !f.no_extras;
  return v;
}

TenderSummaryView tender_summary_amounts(std::int64_t total_minor, std::int64_t tip_minor, bool tip_is_cash,
                                         std::int64_t tendered_minor, std::span<const CheckoutSplit> legs_in,
                                         bool total_is_final, bool adds_on_top) {
  // The figures hold only a span over these pairs, so this vector has to live until
  // tender_summary_of returns.
  std::vector<std::pair<std::string, std::int64_t>> legs;
  legs.reserve(legs_in.size());
  for (const CheckoutSplit& leg : legs_in) legs.emplace_back(std::string(), leg.amount);
  return tender_summary_of({.total_minor = total_minor,
                            .tip_minor = tip_minor,
                            .tip_is_cash = tip_is_cash,
                            .tendered_minor = tendered_minor,
                            .splits = legs,
                            .whole_bill = total_is_final,
                            .no_extras = adds_on_top});
}

std::vector<CashQuickTenderView> cash_quick_tenders_for(std::int64_t amount_due_minor, std::string_view currency_code) {
  std::vector<CashQuickTenderView> out;
  if (amount_due_minor <= 0) return out;
  std::int64_t unit = 1;
  for (int i = 0; i < currency_exponent(currency_code); ++i) unit *= 10;
  static constexpr std::array<std::int64_t, 9> kSteps{5, 10, 20, 50, 100, 200, 500, 1000, 2000};
  // The steps ascend, so the first match is the smallest one that covers the amount. For 4500 with
  // two digits the unit is 100: 20 gives 2000, too little, and 50 gives 5000.
  const auto first = std::find_if(kSteps.begin(), kSteps.end(),
                                  [&](std::int64_t step) { return step * unit >= amount_due_minor; });
  for (auto it = first; it != kSteps.end() && it != first + 2; ++it) {
    out.push_back(CashQuickTenderView{*it * unit, std::to_string(*it)});
  }
  return out;
}

int currency_exponent(std::string_view code) {
  constexpr std::string_view kBlank = " \t\n\r\f\v";
  const auto begin = code.find_first_not_of(kBlank);
  if (begin == std::string_view::npos) return 2;
  // A non-blank character was found above, so the search from the end succeeds too; " kwd " gives
  // begin 1, last 3, length 3.
  code = code.substr(begin, code.find_last_not_of(kBlank) - begin + 1);
  if (code.size() != 3) return 2;
  std::string upper(code);
  // Changes ASCII letters only, so the result does not depend on the locale.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::array<std::string_view, 7> kThree{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  static constexpr std::array<std::string_view, 8> kZero{"JPY", "KRW", "VND", "CLP", "ISK", "UGX", "XAF", "XOF"};
  if (std::ranges::find(kThree, upper) != kThree.end()) return 3;
  if (std::ranges::find(kZero, upper) != kZero.end()) return 0;
  return 2;
}

}  // namespace velto::checkout
