/*
 * Turns an order into rows in two shapes: order_detail_lines lists combo parts as rows of their
 * own, while order_display_lines nests them inside their combo. order_detail_of_receipt flattens a
 * nested receipt back into detail rows. load_order_detail_view looks for a full local copy first,
 * then a kept receipt, then asks for the order, and that choice decides which builder runs. Sums
 * that add deal cuts are made in 128 bits and saturated to 64 bits at the end, so that a huge
 * amount does not wrap.
 */
#include "core/ledger_ops/order_detail_view.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "base/wide_int.h"
#include "core/ledger_ops/combo_lines.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/menu/size_label.h"
#include "core/orders/api_get_order.h"
#include "core/orders/order_detail.h"
#include "core/text/catalog.h"
#include "rules/catalog.h"

namespace velto::ledger_ops {
namespace {

// Takes all the order's lines, not just the one being priced, because a combo's amount comes from
// the lines that are its parts.
std::int64_t line_amount(std::span<const api::OrderItemFull> items, const api::OrderItemFull& line) {
  // A pick is priced in its combo: on its own line it shows its supplement only.
  if (line.line_kind == "combo_part") return std::max<std::int64_t>(line.combo_surcharge.value_or(0), 0);
  if (line.line_kind == "combo") return combo_value(items, line);
  i128 amount = line.line_total;
  // Adds the cut back, so 850 with a deal of 150 reads 1000; a deal of 0 or below leaves 850 as it
  // is.
  if (line.deal_minor && *line.deal_minor > 0) amount += *line.deal_minor;
  return saturate_i64(amount);
}

}  // namespace

std::vector<api::ReceiptModifierView> addon_modifier_views(const std::vector<api::OrderItemAddon>& addons,
                                                           std::string_view locale) {
  std::vector<api::ReceiptModifierView> rows;
  rows.reserve(addons.size());
  for (const api::OrderItemAddon& a : addons) {
    std::string name = rules::pick_translation(a.name_translations, a.addon_name, locale);
    // The amount is the add-on's line total, so it must not be multiplied by N again: two at 80
    // with a line total of 160 read "×2" and 160.
    if (a.quantity >= 2) name += " ×" + std::to_string(a.quantity);
    rows.push_back({std::move(name), a.line_total});
  }
  return rows;
}

std::vector<api::ReceiptModifierView> optional_modifier_views(const api::OrderItemFull& line, std::string_view locale) {
  std::vector<api::ReceiptModifierView> rows;
  rows.reserve(line.optionals.size());
  // Held in 64 bits so that the product below is not computed in 32. Quantity 3 at 100 gives 300;
  // quantity 0 still gives 100, so the field does not show as free.
  const std::int64_t times = std::max(line.quantity, 1);
  for (const api::OrderItemOptional& o : line.optionals) {
    rows.push_back({rules::pick_translation(o.name_translations, o.field_name, locale), o.price * times});
  }
  return rows;
}

std::vector<api::ReceiptDealView> order_deal_views(const api::OrderFull& order, std::string_view locale) {
  std::vector<api::ReceiptDealView> rows;
  // An order without the deals field and one with an empty list both give no rows, so callers can
  // sum the result without a check.
  if (!order.deals) return rows;
  rows.reserve(order.deals->size());
  for (const api::OrderDeal& d : *order.deals) {
    rows.push_back({rules::pick_translation(d.name_translations, d.name, locale), d.discount});
  }
  return rows;
}

namespace {

// The name an item of the order reads by (menu::name_in).
std::string item_name_of(const api::OrderItemFull& line, const menu::ItemNames& menu, std::string_view locale) {
  // The menu names are looked up by the id's text form, so the id is converted first; a line
  // without an id passes none, and its own names are what remains to choose from.
  std::optional<std::string> id;
  if (line.menu_item_id) id = line.menu_item_id->to_string();
  return menu::name_in(menu, id, line.name_translations, line.item_name, locale);
}

}  // namespace

OrderDetailView order_detail_lines(const api::OrderFull& order, std::string_view locale, const menu::ItemNames& menu) {
  OrderDetailView v;
  v.deals = order_deal_views(order, locale);
  // Summed from the rows just built, so the subtotal before deals agrees with the deals shown:
  // 4300 with deals of 500 and 200 gives 5000.
  i128 deals = 0;
  for (const api::ReceiptDealView& d : v.deals) deals += d.discount_minor;
  v.id = order.id.to_string();
  v.order_number = order.order_number;
  v.status = order.status;
  v.payment_method = order.payment_method;
  v.subtotal = order.subtotal;
  v.subtotal_before_deals = saturate_i64(i128{order.subtotal} + deals);
  v.discount_amount = order.discount_amount;
  v.tax_amount = order.tax_amount;
  v.total_amount = order.total_amount;
  v.created_at = order.created_at.to_rfc3339(UtcStyle::plus_zero);
  v.lines.reserve(order.items.size());
  // Every recorded line gives one row at the same position, combo parts included, so `lines` is as
  // long as the order's items.
  for (const api::OrderItemFull& line : order.items) {
    OrderDetailLineView l;
    l.name = item_name_of(line, menu, locale);
    l.quantity = line.quantity;
    // The label is tested but copied untouched, so spaces around a real size such as " L " stay in
    // the view.
    if (line.size_label && !line.size_label->empty() && !menu::is_one_size(*line.size_label)) l.size_label = line.size_label;
    l.amount = line_amount(order.items, line);
    l.addons = addon_modifier_views(line.addons, locale);
    l.optionals = optional_modifier_views(line, locale);
    l.line_kind = line.line_kind.value_or("item");
    v.lines.push_back(std::move(l));
  }
  return v;
}

std::vector<api::ReceiptLineView> order_display_lines(const api::OrderFull& order, std::string_view locale,
                                                     const menu::ItemNames& menu) {
  // The same size rule as in order_detail_lines, shared here by items and by the parts of a combo.
  const auto shown_size = [](const std::optional<std::string>& size) -> std::optional<std::string> {
    if (size && !size->empty() && !menu::is_one_size(*size)) return size;
    return std::nullopt;
  };
  const auto note = [](const api::OrderItemFull& line) -> std::optional<std::string> { return line.notes; };
  // Both badges are looked up when a line first needs them and then reused for later lines, so an
  // order without staff drinks or rewards does no lookup.
  std::optional<std::string> staff_badge;
  std::optional<std::string> reward_badge;
  std::vector<api::ReceiptLineView> out;
  out.reserve(order.items.size());
  for (const api::OrderItemFull& line : order.items) {
    // Skipped here because the combo branch below collects these lines itself; listing them too
    // would show each pick twice.
    if (line.line_kind == "combo_part") continue;
    api::ReceiptLineView view;
    view.name = item_name_of(line, menu, locale);
    view.qty = line.quantity;
    if (line.line_kind == "combo") {
      view.kind = "combo";
      for (const api::OrderItemFull* part : combo_part_lines(order.items, line)) {
        api::ReceiptPartView p;
        p.name = item_name_of(*part, menu, locale);
        p.qty = part->quantity;
        p.size_label = shown_size(part->size_label);
        // Passed on as recorded, even below 0; order_detail_of_receipt raises it to 0 when it
        // lists the pick as a row of its own.
        p.surcharge_minor = part->combo_surcharge.value_or(0);
        p.addons = addon_modifier_views(part->addons, locale);
        p.optionals = optional_modifier_views(*part, locale);
        p.note = note(*part);
        view.parts.push_back(std::move(p));
      }
      // Must be set before the unit price, which falls back on it: 1000 over a quantity of 3 gives
      // 333, the remainder dropped.
      view.line_total_minor = combo_value(order.items, line);
      // The receipt prints a combo as its quantity times its price: the recorded price, else its
      // parts' value shared over the quantity (never 0.00 for a combo that cost something).
      view.unit_price_minor = line.unit_price > 0 ? line.unit_price : view.line_total_minor / std::max<std::int64_t>(line.quantity, 1);
      out.push_back(std::move(view));
      // A combo ends here with its name, quantity, parts and prices; the size, note, comps and
      // badges below are filled for other lines only.
      continue;
    }
    view.kind = "item";
    view.size_label = shown_size(line.size_label);
    view.note = note(line);
    view.unit_price_minor = line.unit_price;
    for (const api::OrderItemAddon& a : line.addons) {
      std::string name = rules::pick_translation(a.name_translations, a.addon_name, locale);
      if (a.quantity >= 2) name += " ×" + std::to_string(a.quantity);
      // Unit price times quantity, not the line total that addon_modifier_views shows: an add-on
      // at 250 with a comp of 200 reads 250 here and 50 there. It is widened before the
      // multiplication so that the product is made in 64 bits.
      view.addons.push_back({std::move(name), std::int64_t{a.unit_price} * std::max(a.quantity, 1)});
    }
    for (const api::OrderItemOptional& o : line.optionals) {
      // The price for one unit, unlike optional_modifier_views: on a line of 3, a field at 100
      // reads 100 here and 300 there.
      view.optionals.push_back({rules::pick_translation(o.name_translations, o.field_name, locale), o.price});
    }
    // A comp of 0 or below counts as none, so it neither changes the amount nor brings up the
    // badge.
    const std::int64_t staff = line.staff_comp_minor && *line.staff_comp_minor > 0 ? *line.staff_comp_minor : 0;
    std::int64_t addon_staff = 0;
    for (const api::OrderItemAddon& a : line.addons) {
      if (a.staff_comp_minor && *a.staff_comp_minor > 0) addon_staff += *a.staff_comp_minor;
    }
    const std::int64_t deal = line.deal_minor && *line.deal_minor > 0 ? *line.deal_minor : 0;
    // The add-ons' comps are taken out of the line's comp first, so that only the base drink's
    // share is added back: 300 with comps of 1200 and 200 and a deal of 150 gives 300 + 1000 + 150
    // = 1450. If the add-ons' comps exceed the line's, the share is 0 and the amount is not
    // lowered.
    view.line_total_minor = saturate_i64(i128{line.line_total} + std::max<std::int64_t>(staff - addon_staff, 0) + deal);
    view.staff_comp_minor = staff;
    view.deal_minor = deal;
    // A named staff drink earns the badge even when nothing was comped.
    if (staff > 0 || line.staff_drink_id) {
      if (!staff_badge) staff_badge = text::catalog_lookup(locale, "staff_pool.badge");
      view.staff_label = staff_badge;
    }
    if (line.is_reward == true) {
      if (!reward_badge) reward_badge = text::catalog_lookup(locale, "loyalty.reward");
      // No count is treated as 0, and 0 or 1 unit shows the badge without a number.
      const std::int32_t units = line.reward_units.value_or(0);
      view.reward_label = units >= 2 ? *reward_badge + " ×" + std::to_string(units) : *reward_badge;
    }
    out.push_back(std::move(view));
  }
  return out;
}

// Undoes the nesting of a receipt: one combo line with two parts becomes three rows, in the order
// the receipt lists them.
OrderDetailView order_detail_of_receipt(const api::ReceiptView& receipt) {
  OrderDetailView view;
  view.id = receipt.local_order_id;
  // A number that does not fit 32 bits is left out; the cast alone would show a different number.
  if (receipt.order_number && *receipt.order_number >= INT32_MIN && *receipt.order_number <= INT32_MAX)
    view.order_number = static_cast<std::int32_t>(*receipt.order_number);
  view.status = receipt.is_voided ? "voided" : "completed";
  view.payment_method = receipt.payment_label;
  view.subtotal = receipt.subtotal_minor;
  i128 before = receipt.subtotal_minor;
  for (const api::ReceiptDealView& deal : receipt.deals) before += deal.discount_minor;
  view.subtotal_before_deals = saturate_i64(before);
  view.discount_amount = receipt.discount_minor;
  view.tax_amount = receipt.tax_minor;
  view.total_amount = receipt.total_minor;
  // Copied as the receipt's own text, with no parsing, so its form is whatever the receipt holds.
  view.created_at = receipt.created_at;
  view.deals = receipt.deals;
  for (const api::ReceiptLineView& line : receipt.lines) {
    OrderDetailLineView row;
    row.name = line.name;
    row.quantity = line.qty;
    row.size_label = line.size_label;
    row.amount = line.line_total_minor;
    row.addons = line.addons;
    row.optionals = line.optionals;
    row.line_kind = line.kind.empty() ? "item" : line.kind;
    // The combo's row goes in before its parts, since a reader tells which combo a "combo_part"
    // row belongs to by its position.
    view.lines.push_back(std::move(row));
    for (const api::ReceiptPartView& part : line.parts) {
      OrderDetailLineView pick;
      pick.name = part.name;
      pick.quantity = part.qty;
      pick.size_label = part.size_label;
      pick.amount = std::max<std::int64_t>(part.surcharge_minor, 0);
      pick.addons = part.addons;
      pick.optionals = part.optionals;
      pick.line_kind = "combo_part";
      view.lines.push_back(std::move(pick));
    }
  }
  return view;
}

Result<OrderDetailView> load_order_detail_view(store::Store& store, const session::SessionSlot& session,
                                               const net::NetState& net, std::string_view order_id,
                                               std::string_view locale, std::chrono::milliseconds limit) {
  // A sale this terminal holds only as it charged it (not yet sent, or not answered): its lines as
  // its own receipt kept them, never a request the service cannot answer yet.
  auto held = orders::order_detail_local(store, order_id);
  if (!held) return fail(std::move(held.error()));
  if (!*held) {
    auto kept = stored_order_receipt(store, order_id);
    if (!kept) return fail(std::move(kept.error()));
    // `locale` has no effect on this path: names read in whatever language the receipt kept them.
    // With no receipt either, control goes on to the request.
    if (*kept) return order_detail_of_receipt(**kept);
  }
  auto order = orders::api_get_order(store, session, net, order_id, limit);
  if (!order) return fail(std::move(order.error()));
  // The menu's names are read only once the order is in hand, so a failed load does not pay for
  // them.
  return order_detail_lines(*order, locale, menu::menu_item_names(store));
}

}  // namespace velto::ledger_ops
