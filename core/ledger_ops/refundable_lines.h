// The lines of a sale that can still be refunded, as the refund screen lists them.
//
// One row per order line, in order, except lines of quantity 0 or below and combo parts (a combo
// refunds through its head line):
// | field               | value                                                                  |
// |---------------------|------------------------------------------------------------------------|
// | order_item_id       | the line's id                                                          |
// | item_name           | the name for the locale (rules::pick_translation), else `item_name`   |
// | size_label          | the label when not blank and not the one-size label (kept untrimmed)   |
// | quantity            | the quantity sold                                                      |
// | refundable_quantity | the quantity less every refund line of it, in every refund of the view |
// |                     | (ledger, service or queued), never below 0                             |
// | unit_price          | what the guest paid for the line / max(quantity, 1), truncated toward  |
// |                     | zero. What a line paid: the sale's total less its delivery fee, spread |
// |                     | over the lines' values (a combo head's: combo_value) less their staff  |
// |                     | comps, reward cover and deal cuts (a deal's discount its lines do not  |
// |                     | name taken off its lines pro rata), toward zero with the last line of  |
// |                     | any value taking the rest; so a line refunds its share of what the    |
// |                     | sale charged (discounts, deals, tax and service charge), never its list |
// |                     | price, and the lines come to exactly what the sale charged             |
// | left_amount         | what the units still refundable come to: what the line paid less one   |
// |                     | unit_price for each unit given back before (0 when none is left); so   |
// |                     | the last unit takes the rest, and the line refunded unit by unit gives  |
// |                     | back exactly what it paid                                              |
//
// order_for_refund loads the full order (orders::api_get_order: the terminal's copy, else the
// service while online) and its refunds (order_refunds), each failure passed on unchanged, then
// builds the rows. Both waits happen on the caller's thread, never under the store lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/orders.h"
#include "base/error.h"
#include "core/menu/item_names.h"
#include "core/ledger_ops/order_refunds.h"
#include "core/net/bounded_call.h"

namespace velto::ledger_ops {

struct RefundableLineView {
  std::string order_item_id;
  std::string item_name;
  std::optional<std::string> size_label;
  std::int32_t quantity = 0;
  std::int32_t refundable_quantity = 0;
  std::int64_t unit_price = 0;
  std::int64_t left_amount = 0;

  bool operator==(const RefundableLineView&) const = default;
};

// A refundable line with what its units left come to (left_amount), which the published record
// does not carry.
struct RefundableLineShare {
  RefundableLineView line;
  std::int64_t left_amount = 0;

  bool operator==(const RefundableLineShare&) const = default;
};

std::vector<RefundableLineShare> refundable_line_shares(std::vector<RefundableLineView> lines);

// What giving back `quantity` of the line's units still refundable is worth: all of them (or
// more), left_amount; fewer, unit_price each (never above left_amount); none, 0.
std::int64_t refund_value(const RefundableLineView& line, std::int64_t quantity);

// Each line's share of a refund's `amount`: a line weighs max(0, its weight); when the amount is
// below the weights' sum and the sum is not 0, weight * max(0, amount) / sum (toward zero), the
// last line of any weight taking the rest, so the shares add up to the amount; otherwise the whole
// weight. Pure; 128-bit intermediates.
std::vector<std::int64_t> allocate_refund_amount(std::int64_t amount, std::span<const std::int64_t> weights);

// Each line's name as the order detail names it (menu::name_in over `menu`, the menu's names).
std::vector<RefundableLineView> refundable_lines_of_order(const api::OrderFull& order, const OrderRefundsView& refunds,
                                                          std::string_view locale,
                                                          const menu::ItemNames& menu = menu::ItemNames{});

Result<std::vector<RefundableLineView>> order_for_refund(store::Store& store, const session::SessionSlot& session,
                                                         const net::NetState& net, std::string_view order_id,
                                                         std::string_view locale,
                                                         std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto::ledger_ops
