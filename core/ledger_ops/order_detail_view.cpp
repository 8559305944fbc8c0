#include "core/ledger_ops/order_detail_view.h"

#include <algorithm>
#include <utility>

#include "base/wide_int.h"
#include "core/ledger_ops/combo_lines.h"
#include "core/menu/size_label.h"
#include "rules/catalog.h"

namespace velto::ledger_ops {
namespace {

std::int64_t line_amount(std::span<const api::OrderItemFull> items, const api::OrderItemFull& line) {
  if (line.line_kind == "combo_part") return combo_part_value(line);
  if (line.line_kind == "combo") return combo_value(items, line);
  i128 amount = line.line_total;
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
    if (a.quantity >= 2) name += " ×" + std::to_string(a.quantity);
    rows.push_back({std::move(name), a.line_total});
  }
  return rows;
}

std::vector<api::ReceiptModifierView> optional_modifier_views(const api::OrderItemFull& line, std::string_view locale) {
  std::vector<api::ReceiptModifierView> rows;
  rows.reserve(line.optionals.size());
  const std::int64_t times = std::max(line.quantity, 1);
  for (const api::OrderItemOptional& o : line.optionals) {
    rows.push_back({rules::pick_translation(o.name_translations, o.field_name, locale), o.price * times});
  }
  return rows;
}

std::vector<api::ReceiptDealView> order_deal_views(const api::OrderFull& order, std::string_view locale) {
  std::vector<api::ReceiptDealView> rows;
  if (!order.deals) return rows;
  rows.reserve(order.deals->size());
  for (const api::OrderDeal& d : *order.deals) {
    rows.push_back({rules::pick_translation(d.name_translations, d.name, locale), d.discount});
  }
  return rows;
}

OrderDetailView order_detail_lines(const api::OrderFull& order, std::string_view locale) {
  OrderDetailView v;
  v.deals = order_deal_views(order, locale);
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
  for (const api::OrderItemFull& line : order.items) {
    OrderDetailLineView l;
    l.name = rules::pick_translation(line.name_translations, line.item_name, locale);
    l.quantity = line.quantity;
    if (line.size_label && !line.size_label->empty() && !menu::is_one_size(*line.size_label)) l.size_label = line.size_label;
    l.amount = line_amount(order.items, line);
    l.addons = addon_modifier_views(line.addons, locale);
    l.optionals = optional_modifier_views(line, locale);
    l.line_kind = line.line_kind.value_or("item");
    v.lines.push_back(std::move(l));
  }
  return v;
}

}  // namespace velto::ledger_ops
