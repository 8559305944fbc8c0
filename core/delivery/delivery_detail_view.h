// The delivery block of a past order as its receipt shows it: the customer's phone, the address
// with the labels of its unit and floor in the display language, the zone, the delivery
// reference, the payment hint and the delivery notes. Pure: no store, network or clock.
//
// delivery_address_text: place name, address line, unit ("delivery.unit" + " " + value), floor
// ("delivery.floor" + " " + value), landmark, in that order; a part counts when present and not
// blank (Unicode white space) and goes in as stored, spaces included; parts joined with ", ";
// none when no part counts.
//
// fill_delivery_detail fills a receipt view's delivery fields from the order:
// | field                         | from                                                          |
// |-------------------------------|---------------------------------------------------------------|
// | is_delivery                   | order_type is exactly "delivery"                              |
// | delivery_channel              | a delivery order's channel when not empty; else none          |
// | customer_phone                | the block's phone when not empty                              |
// | delivery_address              | delivery_address_text of the block                            |
// | delivery_zone, delivery_ref,  | the block's zone_name, delivery_ref, payment_method_hint,     |
// | payment_hint, delivery_notes  | delivery_notes, each when present and not empty               |
// The block's seven fields are none when the order has no block (absent or null); a block on an
// order of another type still shows.
//
// Small version: the receipt's delivery fields only. The delivery orders themselves (their list,
// views, status changes, expected ready time) and the branch's delivery settings are not here yet,
// nor the delivery area's own wording of the rest of a past order's receipt: the checkout's receipt
// view still lists a single payment leg, words the refused-reward notice without the service's
// reason, and keeps its own cash flag and note rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/orders.h"
#include "api/models/receipts.h"

namespace velto::delivery {

std::optional<std::string> delivery_address_text(const api::OrderDeliveryInfo& block, std::string_view locale);

void fill_delivery_detail(api::ReceiptView& view, const api::OrderFull& order, std::string_view locale);

}  // namespace velto::delivery
