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
#include <vector>

#include "base/json/value.h"
#include "core/menu/payment_methods.h"
#include "core/orders/checkout_command.h"

namespace velto::ledger {

json::Value project_local_order(const orders::CheckoutCommand& command, std::string_view local_order_id,
                                std::string_view teller_id, std::string_view teller_name,
                                std::span<const CachedPaymentMethod> methods);

// The request's lines as JSON: one object per line in order, absent optional members left out,
// null ones null.
json::Value order_items_to_json(const std::vector<orders::OrderItemInput>& items);

// One payment leg as the ledger stores it: {"amount","is_cash","method"}.
json::Value payment_leg_json(std::string_view method, std::int64_t amount, bool is_cash);

// The tip's cash flag of a sale or settled bill: null for a tip of 0 or less, else the cash test
// of the tip's method, or of the payment method when the tip has none.
json::Value tip_is_cash_json(std::int64_t tip_amount, const std::optional<std::string_view>& tip_method,
                             std::string_view payment_method, std::span<const CachedPaymentMethod> methods);

}  // namespace velto::ledger
