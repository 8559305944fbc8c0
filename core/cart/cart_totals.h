// The money of a cart: its lines as the price rows of a bill (`cart_line_totals`, the rows the
// checkout prices too), and the cart's totals over those rows (`cart_totals_of`), both through
// `rules::price_bill`, the one bill computation of the cart and the checkout. Pure.
//
// Rows, one per plain line and one per pick of a combo line, in line order:
//
//   | line                | row(s)                                                                  |
//   |---------------------|-------------------------------------------------------------------------|
//   | combo, quantity Q   | per pick of quantity P: qty Q, unit share + P x surcharge, add-on prices |
//   |                     | x P (add-on quantities kept), optional prices x max(P, 0); no deal cut,  |
//   |                     | staff cover or reward units                                              |
//   | staff drink         | its own figures; staff cover = free per unit x qty (0 unless both are at |
//   |                     | least 1) capped at the line's total; no deal cut                         |
//   | plain               | its own figures; deal cut = the stored cut held to 0..the line's total;  |
//   |                     | when that is 0, the reward units given for the line's position           |
//
// Overflow: every product and sum runs in 128 bits; a line whose figures leave the signed 64-bit
// range cannot be priced, and the cart answers validation "line" for it rather than a wrong sum.
// The item count saturates. The cart totals carry no service charge: the checkout adds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/stored_line.h"
#include "core/session/session.h"
#include "rules/money.h"

namespace velto::cart {

// The six figures the cart panel shows, in their bridge order.
struct CartTotals {
  std::int64_t item_count = 0;  // sum of the lines' quantities (a combo counts its own)
  std::int64_t subtotal_minor = 0;  // after deal cuts, staff and reward covers; before the discount
  std::int64_t discount_minor = 0;
  std::int64_t tax_minor = 0;
  std::int64_t service_charge_minor = 0;  // always 0 here
  std::int64_t total_minor = 0;

  bool operator==(const CartTotals&) const = default;
};

// What the cart's bill is priced with besides its lines: the cart's discount (a fraction of the
// subtotal or a fixed amount) and the session's tax settings.
struct CartBillTerms {
  rules::BillDiscount discount;
  double tax_rate = 0;  // a fraction
  bool tax_inclusive = false;
  bool service_charge_taxable = true;
};

// The price rows of the lines, in order; `reward_units` maps a line's position to the units a
// loyalty reward makes free. Validation "line" when a line's figures leave the 64-bit range.
Result<std::vector<rules::BillRow>> cart_line_totals(std::span<const StoredLine> lines,
                                                     const std::map<std::size_t, std::int64_t>& reward_units);

// The totals of the lines with the terms' discount and tax, no service charge.
Result<CartTotals> cart_totals_of(std::span<const StoredLine> lines, const CartBillTerms& terms,
                                  const std::map<std::size_t, std::int64_t>& reward_units);

// The session's tax settings (no session: no tax, service charge taxable) with the cart's discount.
CartBillTerms session_bill_terms(const std::optional<session::SessionSnapshot>& session, rules::BillDiscount discount);

// The totals of the context's stored lines, read on the held connection, with `terms`.
Result<CartTotals> compute_cart_totals(const CartConn& db, std::string_view table_id, const CartBillTerms& terms,
                                       const std::map<std::size_t, std::int64_t>& reward_units);

// The cart panel's totals: the context's lines and its discount (`discount` reads it on the held
// connection: the cart discount's effective_cart_discount) read under one hold of the store lock, the signed-in session's tax settings (none: no tax), no reward units, no service charge.
Result<CartTotals> session_cart_totals(const CartEnv& env, std::string_view table_id,
                                       const std::function<Result<rules::BillDiscount>(const CartConn&, std::string_view)>& discount);

// The bill so far of an open ticket's round: prior + the cart's subtotal, saturated.
Result<std::int64_t> cart_bill_so_far_minor(const CartEnv& env, std::string_view table_id, std::int64_t prior_minor,
                                            const std::function<Result<rules::BillDiscount>(const CartConn&, std::string_view)>& discount);

// prior + subtotal, saturated at the signed 64-bit limits: the bill so far beside a round's total.
std::int64_t bill_so_far_minor(std::int64_t prior_minor, const CartTotals& totals);

}  // namespace velto::cart
