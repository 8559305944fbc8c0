#include "core/ledger_ops/refundable_lines.h"

#include <algorithm>
#include <utility>

#include "base/wide_int.h"
#include "core/ledger_ops/combo_lines.h"
#include "core/menu/size_label.h"
#include "core/orders/api_get_order.h"
#include "rules/catalog.h"
#include "rules/text.h"

namespace velto::ledger_ops {

std::vector<RefundableLineView> refundable_lines_of_order(const api::OrderFull& order, const OrderRefundsView& refunds,
                                                          std::string_view locale) {
  std::vector<RefundableLineView> rows;
  for (const api::OrderItemFull& line : order.items) {
    if (line.quantity <= 0 || line.line_kind == "combo_part") continue;
    RefundableLineView row;
    row.order_item_id = line.id.to_string();
    row.item_name = rules::pick_translation(line.name_translations, line.item_name, locale);
    if (line.size_label && !rules::trim_white_space(*line.size_label).empty() && !menu::is_one_size(*line.size_label)) {
      row.size_label = line.size_label;
    }
    const std::int64_t value = line.line_kind == "combo" ? combo_value(order.items, line) : line.line_total;
    row.unit_price = value / std::max<std::int64_t>(line.quantity, 1);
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
