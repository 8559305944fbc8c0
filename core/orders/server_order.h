// Order: one sale as the cloud service's order pages describe it, and as the ledger stores a
// server order row.
//
// 68 fields in key byte order, which is also the array form's positions (order_lists.h reads
// lists of both forms). Presence follows the member type: a plain member is required (null is a
// wrong type), json::Maybe is absent / null / value kept apart (written: left out / null /
// value), std::optional is empty or a value (a missing key and null both empty it; written only
// when set). The reader checks kinds and ranges only, no word lists: integers refuse a fraction
// or exponent, floats take integers, UUIDs and time stamps must parse (a time stamp keeps its
// offset and is written back in it, "Z" for zero).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/orders/payment_leg.h"

namespace velto::orders {

struct Order {
  json::Maybe<std::int32_t> amount_tendered;
  Uuid branch_id;
  json::Maybe<std::int32_t> change_given;
  DateTime created_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  json::Maybe<std::string> delivery_channel;
  std::int32_t delivery_fee = 0;
  json::Maybe<double> delivery_lat;
  json::Maybe<double> delivery_lng;
  json::Maybe<Uuid> delivery_order_id;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  std::int32_t discount_amount = 0;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<std::string> discount_applied_by_name;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<std::string> discount_approved_by_name;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  std::optional<double> discount_rate;
  json::Maybe<std::string> discount_type;
  std::int64_t discount_value = 0;
  std::optional<std::string> display_number;
  Uuid id;
  json::Maybe<Uuid> idempotency_key;
  json::Maybe<Uuid> loyalty_customer_id;
  json::Maybe<std::string> loyalty_member_name;
  json::Maybe<std::string> notes;
  json::Maybe<Uuid> open_ticket_id;
  std::int32_t order_number = 0;
  json::Maybe<std::string> order_ref;
  std::string order_type;
  std::vector<PaymentLeg> payment_legs;
  std::string payment_method;
  json::Maybe<std::int32_t> price_expected_total;
  std::optional<bool> price_flagged;
  std::optional<std::int32_t> service_charge_amount;
  json::Maybe<double> service_charge_rate_applied;
  json::Maybe<bool> service_charge_taxable_applied;
  json::Maybe<std::int32_t> service_charge_waived_amount;
  json::Maybe<DateTime> service_charge_waived_at;
  json::Maybe<Uuid> service_charge_waived_by;
  json::Maybe<std::string> service_charge_waived_by_name;
  std::optional<std::string> service_mode;
  Uuid shift_id;
  json::Maybe<Uuid> started_by;
  json::Maybe<std::string> started_by_name;
  std::string status;
  std::int32_t subtotal = 0;
  std::int32_t tax_amount = 0;
  json::Maybe<bool> tax_inclusive;
  json::Maybe<double> tax_rate_applied;
  Uuid teller_id;
  std::string teller_name;
  Uuid till_id;
  json::Maybe<std::string> timezone;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  std::int32_t total_amount = 0;
  json::Maybe<std::string> verification;
  json::Maybe<std::string> void_note;
  json::Maybe<std::string> void_reason;
  json::Maybe<DateTime> voided_at;
  json::Maybe<Uuid> voided_by;
  json::Maybe<Uuid> waiter_id;
  json::Maybe<std::string> waiter_name;

  static constexpr std::string_view json_name = "Order";
  static constexpr auto json_fields() {
    using R = Order;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(branch_id), VELTO_FIELD(change_given), VELTO_FIELD(created_at),
        VELTO_FIELD(customer_id), VELTO_FIELD(customer_name), VELTO_FIELD(delivery_channel), VELTO_FIELD(delivery_fee),
        VELTO_FIELD(delivery_lat), VELTO_FIELD(delivery_lng), VELTO_FIELD(delivery_order_id), VELTO_FIELD(device_code),
        VELTO_FIELD(device_id), VELTO_FIELD(discount_amount), VELTO_FIELD(discount_applied_by),
        VELTO_FIELD(discount_applied_by_name), VELTO_FIELD(discount_approval_id),
        VELTO_FIELD(discount_approved_by_name), VELTO_FIELD(discount_id), VELTO_FIELD(discount_kind),
        VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_rate), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(display_number), VELTO_FIELD(id), VELTO_FIELD(idempotency_key),
        VELTO_FIELD(loyalty_customer_id), VELTO_FIELD(loyalty_member_name), VELTO_FIELD(notes),
        VELTO_FIELD(open_ticket_id), VELTO_FIELD(order_number), VELTO_FIELD(order_ref), VELTO_FIELD(order_type),
        VELTO_FIELD(payment_legs), VELTO_FIELD(payment_method), VELTO_FIELD(price_expected_total),
        VELTO_FIELD(price_flagged), VELTO_FIELD(service_charge_amount), VELTO_FIELD(service_charge_rate_applied),
        VELTO_FIELD(service_charge_taxable_applied), VELTO_FIELD(service_charge_waived_amount),
        VELTO_FIELD(service_charge_waived_at), VELTO_FIELD(service_charge_waived_by),
        VELTO_FIELD(service_charge_waived_by_name), VELTO_FIELD(service_mode), VELTO_FIELD(shift_id),
        VELTO_FIELD(started_by), VELTO_FIELD(started_by_name), VELTO_FIELD(status), VELTO_FIELD(subtotal),
        VELTO_FIELD(tax_amount), VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate_applied), VELTO_FIELD(teller_id),
        VELTO_FIELD(teller_name), VELTO_FIELD(till_id), VELTO_FIELD(timezone), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification), VELTO_FIELD(void_note),
        VELTO_FIELD(void_reason), VELTO_FIELD(voided_at), VELTO_FIELD(voided_by), VELTO_FIELD(waiter_id),
        VELTO_FIELD(waiter_name));
  }
  bool operator==(const Order&) const = default;
};

// One order from a whole JSON document in either form (object or array).
json::JsonResult<Order> order_from_json(std::string_view text);

// The order as the JSON object that the ledger stores for a server row: keys in byte order,
// absent fields left out, null ones null, empty optional fields left out, non-finite floats null.
json::Value write_order_json(const Order& order);

}  // namespace velto::orders
