#include "core/ledger_ops/refundable_lines.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/wide_int.h"
#include "core/ledger_ops/combo_lines.h"
#include "core/menu/size_label.h"
#include "core/orders/api_get_order.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::ledger_ops {

namespace {

std::vector<std::int64_t> spread_exactly(std::int64_t amount, std::span<const std::int64_t> weights);

// What the guest paid for each refundable line (by position in the order's items; parts and lines
// of no quantity hold 0).
// 1. A line weighs its value (a combo head's: combo_value) less the staff comp and reward cover
//    and the deal cuts the sale names on it.
// 2. A deal whose named cuts come to less than its discount (a service may record a deal's lines
//    without their cuts) takes the rest off its own lines, pro rata to their weights.
// 3. What the sale charged, its total less its delivery fee, is spread over the weights as a
//    refund's amount is spread over its lines (allocate_refund_amount): weight x charged / the
//    weights' sum, toward zero, and the last line of any weight takes what that leaves.
// So a line carries its share of the bill discount and of its deals, and of the tax and service
// charge added on top of the goods; a sale with none of them keeps each line at its value; the
// lines come to exactly what the sale charged, so a sale given back line by line gives back what
// was paid, to the minor unit.
std::vector<std::int64_t> paid_per_line(const api::OrderFull& order) {
  constexpr i128 kMax = std::numeric_limits<std::int64_t>::max();
  std::vector<std::int64_t> weights(order.items.size(), 0);
  std::vector<bool> refundable(order.items.size(), false);
  for (std::size_t i = 0; i < order.items.size(); ++i) {
    const api::OrderItemFull& line = order.items[i];
    if (line.quantity <= 0 || line.line_kind == "combo_part") continue;
    refundable[i] = true;
    i128 value = line.line_kind == "combo" ? combo_value(order.items, line) : line.line_total;
    value -= line.staff_comp_minor.value_or(0);
    value -= line.reward_covered.value_or(0);
    if (order.deals) {
      for (const api::OrderDeal& deal : *order.deals)
        for (const api::OrderDealLine& cut : deal.lines)
          if (cut.order_item_id == line.id) value -= std::max<std::int32_t>(cut.discount, 0);
    }
    weights[i] = static_cast<std::int64_t>(std::clamp<i128>(value, 0, kMax));
  }
  if (order.deals) {
    for (const api::OrderDeal& deal : *order.deals) {
      i128 named = 0;
      std::vector<std::size_t> at;
      for (const api::OrderDealLine& cut : deal.lines) {
        named += std::max<std::int32_t>(cut.discount, 0);
        for (std::size_t i = 0; i < order.items.size(); ++i)
          if (refundable[i] && order.items[i].id == cut.order_item_id && std::ranges::find(at, i) == at.end())
            at.push_back(i);
      }
      const i128 rest = i128{deal.discount} - named;
      if (rest <= 0 || at.empty()) continue;
      std::vector<std::int64_t> of;
      for (std::size_t i : at) of.push_back(weights[i]);
      const std::vector<std::int64_t> cuts = rules::split_pro_rata(static_cast<std::int64_t>(rest), of);
      for (std::size_t k = 0; k < at.size(); ++k) weights[at[k]] = std::max<std::int64_t>(weights[at[k]] - cuts[k], 0);
    }
  }
  i128 sum = 0;
  for (std::int64_t w : weights) sum += w;
  if (sum == 0) return weights;
  const std::int64_t charged = std::max<std::int64_t>(std::int64_t{order.total_amount} - std::max(order.delivery_fee, 0), 0);
  return spread_exactly(charged, weights);
}

// Splits `amount` (at least 0) over the weights (at least 0, not all 0): weight x amount / sum
// toward zero, the last line of any weight taking the rest, so the shares add up to the amount.
std::vector<std::int64_t> spread_exactly(std::int64_t amount, std::span<const std::int64_t> weights) {
  i128 sum = 0;
  for (std::int64_t w : weights) sum += std::max<std::int64_t>(w, 0);
  std::vector<std::int64_t> shares(weights.size(), 0);
  std::size_t last = weights.size();
  i128 given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const std::int64_t weight = std::max<std::int64_t>(weights[i], 0);
    if (weight == 0) continue;
    shares[i] = static_cast<std::int64_t>(i128{weight} * amount / sum);
    given += shares[i];
    last = i;
  }
  if (last < weights.size()) shares[last] = static_cast<std::int64_t>(shares[last] + (i128{amount} - given));
  return shares;
}

}  // namespace

std::vector<std::int64_t> allocate_refund_amount(std::int64_t amount, std::span<const std::int64_t> weights) {
  i128 sum = 0;
  for (std::int64_t w : weights) sum += std::max<std::int64_t>(w, 0);
  if (amount < sum && sum != 0) return spread_exactly(std::max<std::int64_t>(amount, 0), weights);
  std::vector<std::int64_t> shares;
  shares.reserve(weights.size());
  for (std::int64_t w : weights) shares.push_back(std::max<std::int64_t>(w, 0));
  return shares;
}

std::int64_t refund_value(const RefundableLineView& line, std::int64_t quantity) {
  if (quantity <= 0) return 0;
  if (quantity >= line.refundable_quantity) return line.left_amount;
  return static_cast<std::int64_t>(std::min<i128>(i128{line.unit_price} * quantity, line.left_amount));
}

std::vector<RefundableLineView> refundable_lines_of_order(const api::OrderFull& order, const OrderRefundsView& refunds,
                                                          std::string_view locale, const menu::ItemNames& menu) {
  const std::vector<std::int64_t> paid = paid_per_line(order);
  std::vector<RefundableLineView> rows;
  for (std::size_t i = 0; i < order.items.size(); ++i) {
    const api::OrderItemFull& line = order.items[i];
    if (line.quantity <= 0 || line.line_kind == "combo_part") continue;
    RefundableLineView row;
    row.order_item_id = line.id.to_string();
    row.item_name = menu::name_in(menu, line.menu_item_id ? std::optional<std::string>(line.menu_item_id->to_string()) : std::nullopt,
                                  line.name_translations, line.item_name, locale);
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
    // The units given back before took a unit each; the ones left take the rest of the line.
    if (row.refundable_quantity > 0) {
      const i128 taken = i128{row.unit_price} * (line.quantity - row.refundable_quantity);
      row.left_amount = static_cast<std::int64_t>(std::max<i128>(i128{paid[i]} - taken, 0));
    }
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
  return refundable_lines_of_order(*order, *refunds, locale, menu::menu_item_names(store));
}

std::vector<RefundableLineShare> refundable_line_shares(std::vector<RefundableLineView> lines) {
  std::vector<RefundableLineShare> out;
  out.reserve(lines.size());
  for (RefundableLineView& line : lines) {
    const std::int64_t left = line.left_amount;
    out.push_back(RefundableLineShare{.line = std::move(line), .left_amount = left});
  }
  return out;
}

}  // namespace velto::ledger_ops
