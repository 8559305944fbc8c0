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
    using json::field;
    using R = Order;
    return std::make_tuple(
        field<&R::amount_tendered>("amount_tendered"), field<&R::branch_id>("branch_id"),
        field<&R::change_given>("change_given"), field<&R::created_at>("created_at"),
        field<&R::customer_id>("customer_id"), field<&R::customer_name>("customer_name"),
        field<&R::delivery_channel>("delivery_channel"), field<&R::delivery_fee>("delivery_fee"),
        field<&R::delivery_lat>("delivery_lat"), field<&R::delivery_lng>("delivery_lng"),
        field<&R::delivery_order_id>("delivery_order_id"), field<&R::device_code>("device_code"),
        field<&R::device_id>("device_id"), field<&R::discount_amount>("discount_amount"),
        field<&R::discount_applied_by>("discount_applied_by"),
        field<&R::discount_applied_by_name>("discount_applied_by_name"),
        field<&R::discount_approval_id>("discount_approval_id"),
        field<&R::discount_approved_by_name>("discount_approved_by_name"), field<&R::discount_id>("discount_id"),
        field<&R::discount_kind>("discount_kind"), field<&R::discount_percent_bps>("discount_percent_bps"),
        field<&R::discount_rate>("discount_rate"), field<&R::discount_type>("discount_type"),
        field<&R::discount_value>("discount_value"), field<&R::display_number>("display_number"),
        field<&R::id>("id"), field<&R::idempotency_key>("idempotency_key"),
        field<&R::loyalty_customer_id>("loyalty_customer_id"), field<&R::loyalty_member_name>("loyalty_member_name"),
        field<&R::notes>("notes"), field<&R::open_ticket_id>("open_ticket_id"),
        field<&R::order_number>("order_number"), field<&R::order_ref>("order_ref"),
        field<&R::order_type>("order_type"), field<&R::payment_legs>("payment_legs"),
        field<&R::payment_method>("payment_method"), field<&R::price_expected_total>("price_expected_total"),
        field<&R::price_flagged>("price_flagged"), field<&R::service_charge_amount>("service_charge_amount"),
        field<&R::service_charge_rate_applied>("service_charge_rate_applied"),
        field<&R::service_charge_taxable_applied>("service_charge_taxable_applied"),
        field<&R::service_charge_waived_amount>("service_charge_waived_amount"),
        field<&R::service_charge_waived_at>("service_charge_waived_at"),
        field<&R::service_charge_waived_by>("service_charge_waived_by"),
        field<&R::service_charge_waived_by_name>("service_charge_waived_by_name"),
        field<&R::service_mode>("service_mode"), field<&R::shift_id>("shift_id"),
        field<&R::started_by>("started_by"), field<&R::started_by_name>("started_by_name"),
        field<&R::status>("status"), field<&R::subtotal>("subtotal"), field<&R::tax_amount>("tax_amount"),
        field<&R::tax_inclusive>("tax_inclusive"), field<&R::tax_rate_applied>("tax_rate_applied"),
        field<&R::teller_id>("teller_id"), field<&R::teller_name>("teller_name"), field<&R::till_id>("till_id"),
        field<&R::timezone>("timezone"), field<&R::tip_amount>("tip_amount"),
        field<&R::tip_payment_method>("tip_payment_method"), field<&R::total_amount>("total_amount"),
        field<&R::verification>("verification"), field<&R::void_note>("void_note"),
        field<&R::void_reason>("void_reason"), field<&R::voided_at>("voided_at"), field<&R::voided_by>("voided_by"),
        field<&R::waiter_id>("waiter_id"), field<&R::waiter_name>("waiter_name"));
  }
  bool operator==(const Order&) const = default;
};

// One order from a whole JSON document in either form (object or array).
json::JsonResult<Order> order_from_json(std::string_view text);

// The order as the JSON object that the ledger stores for a server row: keys in byte order,
// absent fields left out, null ones null, empty optional fields left out, non-finite floats null.
json::Value write_order_json(const Order& order);

}  // namespace velto::orders
