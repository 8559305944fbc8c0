// One past order in detail, as the order history shows it, built from the full order record: the
// header, each line with its add-ons and optional fields in the cashier's language, and the deals.
// Every name goes through rules::pick_translation (the element's own name as the fallback); an
// item's name through menu::name_in, so that a line sold under one language's name reads in the
// menu's name of the reader's language where the line has none of its own (`menu`: the menu's
// names, menu::menu_item_names; none, an empty map).
//
// | line kind            | amount                                                                |
// |----------------------|-----------------------------------------------------------------------|
// | "combo_part"         | its supplement (combo_surcharge, 0 when none or below): the combo's   |
// |                      | amount holds the pick, so a pick never reads as added to it           |
// | "combo"              | combo_value: the sum of its parts' values; 0 with no parts            |
// | any other, or none   | `line_total`, plus `deal_minor` when above 0                          |
// A part is also a line of its own. `line_kind` shows "item" when the line has none; `size_label`
// is left out when empty or the one-size label. An add-on reads "name ×N" for N of 2 or more, its
// amount its line total; an optional field's amount is its price times the line's quantity (below
// 1 counting as 1). `subtotal_before_deals` is `subtotal` plus the deal rows' amounts;
// `created_at` keeps the record's offset ("+00:00" for UTC). Pure; sums saturated at 64 bits.
//
// load_order_detail_view: a sale this terminal holds no full order of (orders::order_detail_local)
// but whose own receipt it kept (stored_order_receipt: charged or settled here, not yet answered)
// reads as that receipt (order_detail_of_receipt), with no request; otherwise the order by
// orders::api_get_order (this terminal's copy, else the service's while online), its error passed
// on unchanged, then order_detail_lines with the menu's names; the wait happens on the caller's
// thread, never under the store lock.
//
// order_detail_of_receipt: the receipt's lines as the detail lists them (a combo's parts after it,
// "combo_part", each at its supplement), its figures, deals (the subtotal before them is the
// subtotal plus their amounts), method label, time and number; "voided" or "completed". Pure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/orders.h"
#include "api/models/receipts.h"
#include "base/error.h"
#include "core/menu/item_names.h"
#include "core/net/bounded_call.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::ledger_ops {

struct OrderDetailLineView {
  std::string name;
  std::int64_t quantity = 0;
  std::optional<std::string> size_label;
  std::int64_t amount = 0;
  std::vector<api::ReceiptModifierView> addons;
  std::vector<api::ReceiptModifierView> optionals;
  std::string line_kind;

  bool operator==(const OrderDetailLineView&) const = default;
};

struct OrderDetailView {
  std::string id;
  std::optional<std::int32_t> order_number;
  std::string status;
  std::string payment_method;
  std::int64_t subtotal = 0;
  std::int64_t subtotal_before_deals = 0;
  std::int64_t discount_amount = 0;
  std::int64_t tax_amount = 0;
  std::int64_t total_amount = 0;
  std::string created_at;
  std::vector<OrderDetailLineView> lines;
  std::vector<api::ReceiptDealView> deals;

  bool operator==(const OrderDetailView&) const = default;
};

// One row per add-on of a line, in order.
std::vector<api::ReceiptModifierView> addon_modifier_views(const std::vector<api::OrderItemAddon>& addons,
                                                           std::string_view locale);
// One row per optional field of the line, in order.
std::vector<api::ReceiptModifierView> optional_modifier_views(const api::OrderItemFull& line, std::string_view locale);

// The order's deals, one row each (name translated, amount its discount); none without deals.
std::vector<api::ReceiptDealView> order_deal_views(const api::OrderFull& order, std::string_view locale);

OrderDetailView order_detail_lines(const api::OrderFull& order, std::string_view locale,
                                   const menu::ItemNames& menu = menu::ItemNames{});

OrderDetailView order_detail_of_receipt(const api::ReceiptView& receipt);

Result<OrderDetailView> load_order_detail_view(store::Store& store, const session::SessionSlot& session,
                                               const net::NetState& net, std::string_view order_id,
                                               std::string_view locale,
                                               std::chrono::milliseconds limit = net::kServerCallLimit);

// The order's display lines as a fetched order's receipt (a delivery's detail among them) shows
// them, in the order's order:
// - a "combo_part" line is not listed on its own: it shows inside its combo;
// - a "combo" line: kind "combo", its name and quantity, its parts (the lines naming it by
//   combo_line_id, in order: name, size shown, add-on and optional rows as above, note, quantity,
//   surcharge or 0), the amount combo_value and the unit price the line records, else (none
//   recorded) that amount over the quantity (below 1 counting as 1), which the receipt prints;
// - any other line: kind "item", name, size shown, note, quantity, unit price, add-on rows of
//   unit price x quantity (below 2 counting as 1), optional rows of the field's price; the amount
//   line_total + max(S - A, 0) + D, where S is the line's staff comp when above 0, A the sum of its
//   add-ons' staff comps above 0 and D its deal cut when above 0 (the price before the base
//   drink's staff comp and the deal); S and D also stand alone; the badge "staff_pool.badge" when
//   S is above 0 or the line names a staff drink, "loyalty.reward" (" ×N" for N reward units of 2
//   or more) on a reward line.
std::vector<api::ReceiptLineView> order_display_lines(const api::OrderFull& order, std::string_view locale,
                                                     const menu::ItemNames& menu = menu::ItemNames{});

}  // namespace velto::ledger_ops
