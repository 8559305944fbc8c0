// The charge sheet's money figures while the cashier enters amounts: the tender summary and the
// quick cash amounts offered above an amount due, and the minor-unit digits of a currency. Pure;
// nothing fails. Money is signed 64-bit minor units; sums and products saturate at the int64 limits.
//
// tender_summary_of (total T, tip P, tip paid in cash C, tendered D, split legs, whole bill W, no
// extras N):
//   total       T + P when P > 0, else T
//   cash due    T + P when C and P > 0, else T
//   change      D - cash due when that is at least 1, else 0
//   short       cash due - D when that is at least 1, else 0
//   split paid  the sum of the legs above 0; split left = T - split paid (negative when overpaid)
//   label_key   "order.total" when W, else "order.subtotal"; is_subtotal = !W; is_final = W || !N
//
// cash_quick_tenders_for (amount A, currency): nothing for A <= 0. U = 10^digits of the currency;
// the first step S of 5, 10, 20, 50, 100, 200, 500, 1000, 2000 (major units) with S x U >= A, and
// the step after it when there is one, each as {S x U, "S"}; nothing when 2000 x U < A.
//
// currency_exponent: the code trimmed and ASCII upper-cased; not 3 characters: 2; BHD IQD JOD KWD
// LYD OMR TND: 3; JPY KRW VND CLP ISK UGX XAF XOF: 0; any other: 2.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checkout/split_fill.h"

namespace velto::checkout {

struct TenderSummaryView {
  std::int64_t total_minor = 0;
  std::int64_t cash_due_minor = 0;
  std::int64_t change_minor = 0;
  std::int64_t short_minor = 0;
  std::int64_t split_paid_minor = 0;
  std::int64_t split_left_minor = 0;
  std::string label_key;
  bool is_subtotal = false;
  bool is_final = false;

  bool operator==(const TenderSummaryView&) const = default;
};

struct TenderFigures {
  std::int64_t total_minor = 0;
  std::int64_t tip_minor = 0;
  bool tip_is_cash = false;
  std::int64_t tendered_minor = 0;
  std::span<const std::pair<std::string, std::int64_t>> splits;  // (method id, amount)
  bool whole_bill = false;
  bool no_extras = false;
};

TenderSummaryView tender_summary_of(const TenderFigures& figures);

// tender_summary_of of the charge sheet's figures: the legs' amounts only (their method ids are not
// read), the total final when `total_is_final`, something added on top when `adds_on_top`.
TenderSummaryView tender_summary_amounts(std::int64_t total_minor, std::int64_t tip_minor, bool tip_is_cash,
                                         std::int64_t tendered_minor, std::span<const CheckoutSplit> legs_in,
                                         bool total_is_final, bool adds_on_top);

struct CashQuickTenderView {
  std::int64_t amount_minor = 0;
  std::string label;

  bool operator==(const CashQuickTenderView&) const = default;
};

std::vector<CashQuickTenderView> cash_quick_tenders_for(std::int64_t amount_due_minor, std::string_view currency_code);

int currency_exponent(std::string_view currency_code);

}  // namespace velto::checkout
