/*
 * Builds the receipt view of a full order record. receipt_view_from_order starts from a new view,
 * fills in the amounts and texts, and hands the view to fill_delivery_detail for the delivery
 * block. The address line comes from delivery_address_parts, which the delivery order view also
 * uses, so both word an address alike. Optional texts such as the order reference or customer name
 * become none when empty. No state is kept between calls.
 */
#include "core/delivery/delivery_detail_view.h"

#include "core/delivery/delivery_order_view.h"
#include "core/orders/sale_number.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::delivery {

namespace {

// Tests for emptiness without trimming: a reference of one space stays " ", whereas the address
// drops blank parts.
std::optional<std::string> delivery_text_if_any(const json::Maybe<std::string>& text) {
  if (!text.has_value() || text.value().empty()) return std::nullopt;
  return text.value();
}

}  // namespace

std::optional<std::string> delivery_address_text(const api::OrderDeliveryInfo& block, std::string_view locale) {
  return delivery_address_parts(block.place_name, block.address_line, block.unit_number, block.floor, block.landmark,
                                locale);
}

void fill_delivery_detail(api::ReceiptView& view, const api::OrderFull& order, std::string_view locale) {
  // Set before the channel, which depends on it.
  view.is_delivery = order.order_type == "delivery";
  view.delivery_channel = view.is_delivery && order.delivery_channel && !order.delivery_channel->empty()
                              ? order.delivery_channel
                              : std::nullopt;
  // Cleared before the early return, so a view already filled from another order does not keep
  // that order's phone or address when this one has no block.
  view.customer_phone.reset();
  view.delivery_address.reset();
  view.delivery_zone.reset();
  view.delivery_ref.reset();
  view.payment_hint.reset();
  view.delivery_notes.reset();
  if (!order.delivery.has_value()) return;
  const api::OrderDeliveryInfo& block = order.delivery.value();
  if (!block.customer_phone.empty()) view.customer_phone = block.customer_phone;
  view.delivery_address = delivery_address_text(block, locale);
  view.delivery_zone = delivery_text_if_any(block.zone_name);
  view.delivery_ref = delivery_text_if_any(block.delivery_ref);
  view.payment_hint = delivery_text_if_any(block.payment_method_hint);
  view.delivery_notes = delivery_text_if_any(block.delivery_notes);
}

api::ReceiptView receipt_view_from_order(const api::OrderFull& order, std::string_view locale,
                                         std::vector<api::ReceiptLineView> lines,
                                         std::vector<api::ReceiptDealView> deals) {
  const auto not_empty = [](const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
  };
  api::ReceiptView view;
  view.local_order_id = order.id.to_string();
  view.order_number = order.order_number;
  view.order_ref = not_empty(order.order_ref);
  // The arguments point into the order's own strings, and an absent member is passed as none, not
  // as an empty text.
  view.display_number = orders::sale_display_number(
      order.display_number ? std::optional<std::string_view>(*order.display_number) : std::nullopt,
      order.order_ref ? std::optional<std::string_view>(*order.order_ref) : std::nullopt,
      order.device_code ? std::optional<std::string_view>(*order.device_code) : std::nullopt, order.order_number);
  view.is_voided = order.status == "voided";
  view.lines = std::move(lines);
  view.payment_label = order.payment_method;
  view.subtotal_minor = order.subtotal;
  view.discount_minor = order.discount_amount;
  view.tax_minor = order.tax_amount;
  // Must be set before the tax check below, which adds it to the sum.
  view.service_charge_minor = order.service_charge_amount.value_or(0);
  if (order.tax_inclusive) {
    view.tax_inclusive = *order.tax_inclusive;
  } else {
    // Without the flag: inclusive when the total holds no tax on top.
    view.tax_inclusive = order.tax_amount > 0 && std::int64_t{order.subtotal} - order.discount_amount +
                                                          order.delivery_fee + view.service_charge_minor ==
                                                      order.total_amount;
  }
  view.tax_rate = order.tax_rate_applied.value_or(0.0);
  if (order.service_charge_waived_at || order.service_charge_waived_by) {
    view.service_charge_waived_minor = order.service_charge_waived_amount.value_or(0);
    view.service_charge_waived_by_name = not_empty(order.service_charge_waived_by_name);
  }
  view.delivery_fee_minor = order.delivery_fee;
  view.total_minor = order.total_amount;
  view.tip_minor = order.tip_amount.value_or(0);
  view.amount_tendered_minor = order.amount_tendered.value_or(0);
  view.change_minor = order.change_given.value_or(0);
  view.is_cash = order.amount_tendered.has_value();
  view.customer_name = not_empty(order.customer_name);
  if (!order.teller_name.empty()) view.teller_name = order.teller_name;
  fill_delivery_detail(view, order, locale);
  if (order.notes) {
    // The trimmed text points into the order's note, so the view takes its own copy.
    const std::string_view trimmed = rules::trim_white_space(*order.notes);
    if (!trimmed.empty()) view.note = std::string(trimmed);
  }
  view.queued_offline = false;
  view.created_at = order.created_at.to_rfc3339(UtcStyle::plus_zero);
  // With a single leg the list stays empty and payment_label alone names the method.
  if (order.payment_legs.size() >= 2) {
    for (const api::PaymentLeg& leg : order.payment_legs)
      view.payments.push_back(api::ReceiptPaymentView{leg.method, leg.amount});
  }
  // Only the words before the colon follow the locale; the reason is appended as received.
  if (order.loyalty_redemption_refused.has_value())
    view.loyalty_notice =
        text::catalog_lookup(locale, "loyalty.reward_refused") + ": " + order.loyalty_redemption_refused.value();
  view.deals = std::move(deals);
  view.service_mode = not_empty(order.service_mode);
  return view;
}

}  // namespace velto::delivery
