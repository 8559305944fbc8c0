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
// receipt_view_from_order: the one receipt of an order fetched as a full record (the service's
// reply or a stored copy of one). The caller brings the receipt lines and deals (made by the
// ledger operations from the same order). Pure; cannot fail.
// | field                          | from                                                        |
// |--------------------------------|-------------------------------------------------------------|
// | local_order_id                 | the order's id                                              |
// | order_ref, customer_name,      | the order's value when present and not empty                |
// | teller_name, service_mode      |                                                             |
// | display_number                 | orders::sale_display_number (display number, reference,     |
// |                                | device code, number)                                        |
// | tax_inclusive                  | the order's flag; without one: tax > 0 and subtotal -        |
// |                                | discount + delivery fee + service charge == total            |
// | service_charge_waived_*        | only when the order records a waiver (its time or who);      |
// |                                | else 0 and none                                              |
// | is_cash                        | the order carries an amount tendered (0 included)           |
// | note                           | the order's note trimmed, when something is left            |
// | payments                       | every leg when there are two or more; else none             |
// | loyalty_notice                 | "loyalty.reward_refused" + ": " + the service's reason,     |
// |                                | when the order carries one (an empty reason included)        |
// | created_at                     | the creation time at its own offset ("+00:00" for zero)     |
// | the delivery fields            | fill_delivery_detail                                        |
// Amounts widen to 64 bits; a missing amount is 0; queued_offline false, no staff notice.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/orders.h"
#include "api/models/receipts.h"

namespace velto::delivery {

std::optional<std::string> delivery_address_text(const api::OrderDeliveryInfo& block, std::string_view locale);

void fill_delivery_detail(api::ReceiptView& view, const api::OrderFull& order, std::string_view locale);

api::ReceiptView receipt_view_from_order(const api::OrderFull& order, std::string_view locale,
                                         std::vector<api::ReceiptLineView> lines,
                                         std::vector<api::ReceiptDealView> deals);

}  // namespace velto::delivery
