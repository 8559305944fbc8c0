/*
 * Gathers one cart's entries into the CartForSale that a sale is built from. A single read-ahead
 * fetches the entries, and the loaders then run against a connection that carries them. The stored
 * lines feed three results: the views with notes, the staff approval and the bill rows. The manual
 * discount and the preset id are loaded apart and then resolved together. A step that reports a
 * failure ends the read at once, so the caller gets a whole CartForSale or an error.
 */
#include "core/checkout/sale_cart.h"

#include <span>
#include <string>
#include <utility>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/kitchen_notes.h"

namespace velto::checkout {

Result<CartForSale> read_cart_for_sale(const cart::CartConn& held, std::string_view table_id) {
  // The context's entries below in one statement; each read once: the lines serve the views and
  // the bill rows, the discount entries the effective discount, its preset id and its kind.
  auto ahead = cart::read_ahead(held, {cart::cart_key(cart::entry::lines, table_id),
                                       cart::cart_key(cart::entry::kitchen_notes, table_id),
                                       cart::cart_key(cart::entry::note, table_id),
                                       cart::cart_key(cart::entry::deals, table_id),
                                       cart::cart_key(cart::entry::discount_manual, table_id),
                                       cart::cart_key(cart::entry::discount, table_id)});
  if (!ahead) return fail(std::move(ahead.error()));
  // Holds a pointer to the read-ahead result, so `ahead` has to outlive `db`; the connection and
  // stamp stay the caller's.
  const cart::CartConn db{held.conn, held.stamp, &*ahead};
  auto lines = cart::load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  auto views = cart::cart_lines_with_notes(db, table_id, *lines, cart::cart_line_keys(*lines));
  if (!views) return fail(std::move(views.error()));
  CartForSale out;
  out.lines = std::move(*views);
  for (const cart::StoredLine& line : *lines) {
    if (line.staff_drink && line.staff_drink->approval) {
      out.staff_approval = line.staff_drink->approval;
      break;
    }
  }
  for (const cart::StoredLine& line : *lines) {
    // Passing a one-line span keeps each line's price rows apart: three stored lines give three
    // bill_rows entries, in stored order.
    auto rows = cart::cart_line_totals(std::span(&line, 1), {});
    if (!rows) return fail(std::move(rows.error()));
    out.bill_rows.push_back(std::move(*rows));
  }
  auto note = cart::load_cart_note(db, table_id);
  if (!note) return fail(std::move(note.error()));
  out.note = std::move(*note);
  out.deals = cart::load_cart_deals(db, table_id);
  auto manual = cart::load_manual_discount(db, table_id);
  if (!manual) return fail(std::move(manual.error()));
  auto preset = cart::load_cart_discount_id(db, table_id);
  if (!preset) return fail(std::move(preset.error()));
  auto discount = cart::effective_cart_discount(db, *manual, *preset);
  if (!discount) return fail(std::move(discount.error()));
  // The manual entry's kind as stored, else "preset" (a cart with no discount says "preset" too).
  std::string kind = *manual ? (*manual)->kind : std::string("preset");
  // The preset id is moved out only here, after effective_cart_discount has used it.
  out.discount = CartDiscount{discount->kind, cart::decimal_to_f64(discount->value), std::move(*preset),
                              std::move(kind)};
  return out;
}

}  // namespace velto::checkout
