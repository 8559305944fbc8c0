#include "core/ledger_ops/refundable_lines.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/wide_int.h"
#include "core/ledger_ops/combo_lines.h"
#include "core/menu/size_label.h"
#include "core/orders/api_get_order.h"
#include "rules/catalog.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::ledger_ops {

namespace {

// What the guest paid for each refundable line (by position in the order's items; parts and lines
// of no quantity hold 0): its value less its deal cuts, staff comp and reward cover, less its share
// of the sale's discount (split pro rata over those values). A sale without a discount or deal
// keeps each line at its value.
std::vector<std::int64_t> paid_per_line(const api::OrderFull& order) {
  std::vector<std::int64_t> weights(order.items.size(), 0);
  for (std::size_t i = 0; i < order.items.size(); ++i) {
    const api::OrderItemFull& line = order.items[i];
    if (line.quantity <= 0 || line.line_kind == "combo_part") continue;
    i128 value = line.line_kind == "combo" ? combo_value(order.items, line) : line.line_total;
    value -= line.staff_comp_minor.value_or(0);
    value -= line.reward_covered.value_or(0);
    if (order.deals) {
      for (const api::OrderDeal& deal : *order.deals)
        for (const api::OrderDealLine& cut : deal.lines)
          if (cut.order_item_id == line.id) value -= cut.discount;
    }
    weights[i] = static_cast<std::int64_t>(std::clamp<i128>(value, 0, std::numeric_limits<std::int64_t>::max()));
  }
  if (order.discount_amount <= 0 || std::ranges::all_of(weights, [](std::int64_t w) { return w == 0; })) return weights;
  const std::vector<std::int64_t> discount = rules::split_pro_rata(order.discount_amount, weights);
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = std::max<std::int64_t>(weights[i] - discount[i], 0);
  return weights;
}

}  // namespace

std::vector<RefundableLineView> refundable_lines_of_order(const api::OrderFull& order, const OrderRefundsView& refunds,
                                                          std::string_view locale) {
  const std::vector<std::int64_t> paid = paid_per_line(order);
  std::vector<RefundableLineView> rows;
  for (std::size_t i = 0; i < order.items.size(); ++i) {
    const api::OrderItemFull& line = order.items[i];
    if (line.quantity <= 0 || line.line_kind == "combo_part") continue;
    RefundableLineView row;
    row.order_item_id = line.id.to_string();
    row.item_name = rules::pick_translation(line.name_translations, line.item_name, locale);
    if (line.size_label && !rules::trim_white_space(*line.size_label).empty() && !menu::is_one_size(*line.size_label)) {
      row.size_label = line.size_label;
    }
    row.unit_price = paid[i] / std::max<std::int64_t>(line.quantity, 1);
    i128 refunded = 0;
    for (const RefundView& refund : refunds.refunds) {
      for (const RefundLineView& l : refund.lines) {
        if (l.order_item_id == row.order_item_id) refunded += l.quantity;
      }
    }
    row.quantity = line.quantity;
    row.refundable_quantity = static_cast<std::int32_t>(std::max<i128>(line.quantity - refunded, 0));
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<RefundableLineView>> order_for_refund(store::Store& store, const session::SessionSlot& session,
                                                         const net::NetState& net, std::string_view order_id,
                                                         std::string_view locale, std::chrono::milliseconds limit) {
  auto order = orders::api_get_order(store, session, net, order_id, limit);
  if (!order) return fail(std::move(order.error()));
  auto refunds = order_refunds(store, session, net, order_id, limit);
  if (!refunds) return fail(std::move(refunds.error()));
  return refundable_lines_of_order(*order, *refunds, locale);
}

}  // namespace velto::ledger_ops
