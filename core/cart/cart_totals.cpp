/*
 * Turns stored cart lines into bill rows and has rules::price_bill work out the money.
 * session_cart_totals takes the session snapshot, then inside one read_cart reads the discount and
 * hands over to compute_cart_totals, which loads the lines; cart_totals_of builds the rows through
 * cart_line_totals and prices them. The arithmetic helpers report a figure that does not fit as an
 * empty optional, and their callers turn it into the validation error on "line". Load errors are
 * passed up unchanged.
 */
#include "core/cart/cart_totals.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "base/wide_int.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_lines.h"

namespace velto::cart {
namespace {

VeltoError line_out_of_range() { return VeltoError::validation("line", std::string(kLineTooLargeText)); }

// One row per pick; none when a scaled figure leaves the 64-bit range.
std::optional<std::vector<rules::BillRow>> combo_rows(std::int64_t line_qty, const StoredCombo& combo) {
  std::vector<rules::BillRow> rows;
  rows.reserve(combo.picks.size());
  for (const auto& pick : combo.picks) {
    // Widened before any multiplication, so each product is exact and to_i64 can tell whether it
    // fits.
    const i128 p = pick.qty;
    rules::BillRow row{.qty = line_qty};
    // The share already stands for the whole pick, so the surcharge alone is multiplied: share
    // 3000, surcharge 500 and pick quantity 3 give 3000 + 1500 = 4500.
    const auto unit = to_i64(i128{pick.share_minor} + p * pick.surcharge_minor);
    if (!unit) return std::nullopt;
    row.unit_price_minor = *unit;
    for (const auto& a : pick.addons) {
      // The pick quantity goes into the price, not the add-on's quantity: 200 with quantity 2 on a
      // pick of 3 becomes 600 with quantity 2.
      const auto price = to_i64(i128{a.price_modifier_minor} * p);
      if (!price) return std::nullopt;
      row.addons.push_back({*price, a.qty});
    }
    // Held at 0 so that a negative pick quantity cannot turn an optional's price into a credit.
    const i128 opt_units = std::max<i128>(p, 0);
    for (const auto& o : pick.optionals) {
      const auto price = to_i64(i128{o.price_minor} * opt_units);
      if (!price) return std::nullopt;
      row.optionals.push_back(*price);
    }
    // A row whose own total leaves the range is refused by the bill too; refuse it here first.
    if (!rules::line_total_minor(row.addons, row.optionals, row.qty, row.unit_price_minor)) return std::nullopt;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// The bill input's discount kind: 0 none, 1 a fraction, 2 fixed.
std::uint8_t discount_kind_byte(rules::BillDiscount::Kind kind) {
  switch (kind) {
    case rules::BillDiscount::Kind::none:
      return 0;
    case rules::BillDiscount::Kind::rate:
      return 1;
    case rules::BillDiscount::Kind::fixed:
      return 2;
  }
  // Reached for a value outside the enum, which then counts as no discount.
  return 0;
}

// The decimal as the bill input's float; the bill reads it back through its shortest text, which
// gives the same decimal for every figure of up to 15 significant digits.
double decimal_to_f64(const Decimal& d) {
  const std::string text = d.to_string();
  double out = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must have been read; a partial or out-of-range parse gives 0 instead of part of
  // the figure.
  return ec == std::errc() && end == text.data() + text.size() ? out : 0;
}

Result<std::vector<rules::BillRow>> cart_line_totals(std::span<const StoredLine> lines,
                                                     const std::map<std::size_t, std::int64_t>& reward_units) {
  std::vector<rules::BillRow> rows;
  rows.reserve(lines.size());
  // The index is the line's position, which is also the key of reward_units. It is not the row's
  // position: a combo of two picks at 0 followed by a plain line gives three rows, yet the plain
  // line's reward is looked up under 1.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StoredLine& line = lines[i];
    if (line.combo) {
      auto parts = combo_rows(line.qty, *line.combo);
      if (!parts) return std::unexpected(line_out_of_range());
      std::ranges::move(*parts, std::back_inserter(rows));
      continue;
    }
    rules::BillRow row{.addons = addon_prices(line.addons),
                       .optionals = optional_prices(line.optionals),
                       .qty = line.qty,
                       .unit_price_minor = line.unit_price_minor};
    // Needed before the cover or cut is set, as both are capped by it.
    const auto total = rules::line_total_minor(row.addons, row.optionals, row.qty, row.unit_price_minor);
    if (!total) return std::unexpected(line_out_of_range());
    // The mark's presence picks this branch, even with 0 free per unit, so a stored cut or a
    // reward on a staff line is not looked at.
    if (line.staff_drink) {
      row.staff_cover_minor = rules::capped_units_value(line.qty, *total, line.staff_drink->free_per_unit_minor);
    } else {
      // The upper bound is raised to at least 0 because std::clamp needs its low bound not above
      // its high one, and a line's total can be negative. A cut of 5000 on a total of 1000 becomes
      // 1000.
      row.deal_cut = std::clamp<std::int64_t>(line.deal_cut, 0, std::max<std::int64_t>(*total, 0));
      if (row.deal_cut == 0) {
        if (const auto it = reward_units.find(i); it != reward_units.end()) row.reward_units = it->second;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<CartTotals> cart_totals_of(std::span<const StoredLine> lines, const CartBillTerms& terms,
                                  const std::map<std::size_t, std::int64_t>& reward_units) {
  auto rows = cart_line_totals(lines, reward_units);
  if (!rows) return std::unexpected(rows.error());
  i128 item_count = 0;
  for (const auto& line : lines) item_count += line.qty;
  const rules::BillInput input{.rows = std::move(*rows),
                               .discount_value = decimal_to_f64(terms.discount.value),
                               .tax_rate = terms.tax_rate,
                               .service_charge_rate = 0,
                               .tax_inclusive = terms.tax_inclusive,
                               .service_charge_taxable = terms.service_charge_taxable,
                               .discount_kind = discount_kind_byte(terms.discount.kind)};
  // The bill can refuse rows that were each accepted above; the cart answers that with the same
  // error.
  const auto bill = rules::price_bill(input);
  if (!bill) return std::unexpected(line_out_of_range());
  return CartTotals{.item_count = saturate_i64(item_count),
                    .subtotal_minor = bill->subtotal_minor,
                    .discount_minor = bill->discount_minor,
                    .tax_minor = bill->tax_minor,
                    .service_charge_minor = bill->service_charge_minor,
                    .total_minor = bill->total_minor};
}

CartBillTerms session_bill_terms(const std::optional<session::SessionSnapshot>& session, rules::BillDiscount discount) {
  CartBillTerms terms{.discount = std::move(discount)};
  if (session) {
    terms.tax_rate = session->tax_rate;
    terms.tax_inclusive = session->tax_inclusive;
    terms.service_charge_taxable = session->service_charge_taxable;
  }
  return terms;
}

Result<CartTotals> compute_cart_totals(const CartConn& db, std::string_view table_id, const CartBillTerms& terms,
                                       const std::map<std::size_t, std::int64_t>& reward_units) {
  auto lines = load_shared_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  return cart_totals_of(**lines, terms, reward_units);
}

Result<CartTotals> session_cart_totals(const CartEnv& env, std::string_view table_id) {
  const auto session = env.session.snapshot();
  return read_cart(env.store, [&](const CartConn& db) -> Result<CartTotals> {
    auto chosen = effective_cart_discount(db, table_id);
    if (!chosen) return fail(std::move(chosen.error()));
    return compute_cart_totals(db, table_id, session_bill_terms(session, std::move(*chosen)), {});
  });
}

Result<std::int64_t> cart_bill_so_far_minor(const CartEnv& env, std::string_view table_id, std::int64_t prior_minor) {
  auto totals = session_cart_totals(env, table_id);
  if (!totals) return fail(std::move(totals.error()));
  return bill_so_far_minor(prior_minor, *totals);
}

// Adds the subtotal, so the cart's discount and tax stay out of the figure: 1200 before and a
// subtotal of 500 give 1700.
std::int64_t bill_so_far_minor(std::int64_t prior_minor, const CartTotals& totals) {
  return saturate_i64(i128{prior_minor} + totals.subtotal_minor);
}

}  // namespace velto::cart
