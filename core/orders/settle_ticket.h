// SettleOpenTicketRequest: the body that settles an open ticket (a table's bill) into a sale,
// as a queued settle_open_ticket command carries it and the outbox replay sends it.
//
// 22 fields in key byte order. payment_method and till_id are required; loyalty_redemptions and
// waive_service_charge are absent or a value (never written as null); every other field is
// absent, null or a value, kept apart. Amounts are 32-bit minor units: build them with to_minor32
// (record_writer.h), which refuses what does not fit.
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
#include "core/orders/payment_split.h"
#include "core/orders/request_parts.h"

namespace velto::orders {

struct SettleOpenTicketRequest {
  json::Maybe<std::int32_t> amount_tendered;
  json::Maybe<std::int32_t> change_given;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::int32_t> discount_amount;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<ReplayApproval> live_approval;
  json::Maybe<Uuid> loyalty_customer_id;
  std::optional<std::vector<LoyaltyRedemptionInput>> loyalty_redemptions;
  std::string payment_method;
  PaymentSplits payment_splits;
  json::Maybe<DateTime> settled_at;
  Uuid till_id;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  json::Maybe<std::int32_t> total_amount;
  std::optional<bool> waive_service_charge;

  static constexpr std::string_view json_name = "SettleOpenTicketRequest";
  static constexpr auto json_fields() {
    using R = SettleOpenTicketRequest;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(change_given), VELTO_FIELD(customer_id), VELTO_FIELD(discount_amount),
        VELTO_FIELD(discount_applied_by), VELTO_FIELD(discount_approval_id), VELTO_FIELD(discount_id),
        VELTO_FIELD(discount_kind), VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(live_approval), VELTO_FIELD(loyalty_customer_id),
        VELTO_FIELD(loyalty_redemptions), VELTO_FIELD(payment_method), VELTO_FIELD(payment_splits),
        VELTO_FIELD(settled_at), VELTO_FIELD(till_id), VELTO_FIELD(tip_amount), VELTO_FIELD(tip_payment_method),
        VELTO_FIELD(total_amount), VELTO_FIELD(waive_service_charge));
  }
  bool operator==(const SettleOpenTicketRequest&) const = default;
};

// The request as the JSON object the replay sends under "request": keys in byte order, absent
// fields left out, null ones null, non-finite discount_value null. Cannot fail.
json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request);

}  // namespace velto::orders
