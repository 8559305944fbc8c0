#include "core/delivery/delivery_detail_view.h"

#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::delivery {

namespace {

std::optional<std::string> delivery_text_if_any(const json::Maybe<std::string>& text) {
  if (!text.has_value() || text.value().empty()) return std::nullopt;
  return text.value();
}

}  // namespace

std::optional<std::string> delivery_address_text(const api::OrderDeliveryInfo& block, std::string_view locale) {
  std::string out;
  const auto add = [&](const json::Maybe<std::string>& part, std::string_view label_key) {
    if (!part.has_value() || rules::trim_white_space(part.value()).empty()) return;
    if (!out.empty()) out += ", ";
    if (!label_key.empty()) out += text::catalog_lookup(locale, label_key) + " ";
    out += part.value();
  };
  add(block.place_name, {});
  add(block.address_line, {});
  add(block.unit_number, "delivery.unit");
  add(block.floor, "delivery.floor");
  add(block.landmark, {});
  if (out.empty()) return std::nullopt;
  return out;
}

void fill_delivery_detail(api::ReceiptView& view, const api::OrderFull& order, std::string_view locale) {
  view.is_delivery = order.order_type == "delivery";
  view.delivery_channel = view.is_delivery && order.delivery_channel && !order.delivery_channel->empty()
                              ? order.delivery_channel
                              : std::nullopt;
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

}  // namespace velto::delivery
