// The local order projection: the order JSON that the ledger keeps for a sale of this terminal (or
// one mirrored from a peer, or a queued sale of an older build) until the cloud service confirms it.
//
// project_local_order builds a JSON object shaped like a server order, always with the same 40
// keys (stored in byte order): identity ("id" and "idempotency_key" both the local order id,
// "till_id" and "shift_id" both the request's till), the device stamp's number, code, display
// number and verification (without a stamp: the request's own number, null, "", null), the
// request's money and discount fields (a missing amount is 0, a missing optional figure null),
// fixed values ("status" "completed", "order_type" "takeaway", "service_charge_amount" and
// "delivery_fee" 0, "price_flagged" false, "items" []), the payment legs, the tip's cash flag, and
// the request's lines under "local_items". UUIDs are 36 lower-case characters; "created_at" keeps
// the request's offset, a zero offset written "+00:00".
//
// Payment legs: one {"amount","is_cash","method"} per split when the request has a split list (an
// empty list gives no leg), else one leg of the payment method for the whole total. The tip is
// never a leg. "tip_is_cash" is null for a tip of 0 or less, else the cash test of the tip's method
// (the payment method when none). Every cash flag is method_is_cash over the cached methods.
//
// Pure: reads only its arguments and cannot fail. The ledger writer takes the row's indexed
// columns and payment rows from these keys, so their names and value types are a contract.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "core/menu/cached_payment_method.h"
#include "api/models/queued_commands.h"

namespace velto::ledger {

// The values of a local sale's 40 keys, each already in its stored JSON form. A decoded command
// fills them through local_sale_fields; the upgrade of older stores fills them one by one from a
// payload that no longer decodes, so that such a sale still shows in its till.
struct LocalSaleFields {
  std::string branch_id;
  std::string till_id;
  json::Value order_number;
  json::Value device_code;
  std::string display_number;
  json::Value verification;
  json::Value order_ref;
  std::int64_t subtotal = 0;
  json::Value discount_type;
  std::int64_t discount_amount = 0;
  json::Value discount_id;
  json::Value discount_kind;
  json::Value discount_percent_bps;
  json::Value discount_applied_by;
  json::Value discount_approval_id;
  std::int64_t tax_amount = 0;
  std::int64_t total_amount = 0;
  json::Value amount_tendered;
  json::Value change_given;
  std::int64_t tip_amount = 0;
  std::optional<std::string> tip_payment_method;
  std::string payment_method;
  // One leg per split when the sale had a split list, else one leg of the whole total.
  std::optional<std::vector<std::pair<std::string, std::int64_t>>> splits;
  json::Value customer_name;
  json::Value customer_id;
  json::Value notes;
  json::Value created_at;
  json::Value local_items;
};

LocalSaleFields local_sale_fields(const api::CheckoutCommand& command);

json::Value local_sale_json(LocalSaleFields sale, std::string_view local_order_id, std::string_view teller_id,
                            std::string_view teller_name, std::span<const menu::CachedPaymentMethod> methods);

// local_sale_json over local_sale_fields.
json::Value project_local_order(const api::CheckoutCommand& command, std::string_view local_order_id,
                                std::string_view teller_id, std::string_view teller_name,
                                std::span<const menu::CachedPaymentMethod> methods);

// The request's lines as JSON: one object per line in order, absent optional members left out,
// null ones null.
json::Value order_items_to_json(const std::vector<api::OrderItemInput>& items);

// One payment leg as the ledger stores it: {"amount","is_cash","method"}.
json::Value payment_leg_json(std::string_view method, std::int64_t amount, bool is_cash);

// The tip's cash flag of a sale or settled bill: null for a tip of 0 or less, else the cash test
// of the tip's method, or of the payment method when the tip has none.
json::Value tip_is_cash_json(std::int64_t tip_amount, const std::optional<std::string_view>& tip_method,
                             std::string_view payment_method, std::span<const menu::CachedPaymentMethod> methods);

}  // namespace velto::ledger
