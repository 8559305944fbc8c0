// The pieces of a settle or void that arrives from elsewhere (a peer terminal's mirrored command,
// or a ticket an older build cached) and becomes a settled bill here (settled_bill.h).
//
// peer_payment_splits: one leg per element of a request's "payment_splits": "method" when a
// string (else ""), "amount" when an integer within signed 64 bits (a larger one, or a number with
// a fraction, reads 0; a negative one stays negative).
//
// peer_settle_amount, for a settle without splits (with splits the amount is their sum): the
// request's total when it has one; else the ticket's "bill"."total" when an integer; else the
// ticket's "subtotal" when an integer; else none (the caller uses 0).
//
// bill_from_json(bill, amount): without a bill object, subtotal and total are the amount and the
// rest 0 (service charge taxable). With one: subtotal its "subtotal", total the amount; discount,
// service charge and tax its "discount_amount", "service_charge_amount" and "tax_amount" only
// when its "total" is an integer equal to the amount (else 0: figures of another total would not
// add up); rates its "tax_rate" and "service_charge_rate" (0 when absent), tax-inclusive its flag
// (false when absent), service-charge-taxable its flag (true when absent); nothing waived. Absent
// integers count 0.
//
// default_void_reason: the reason of a mirrored void that names none.
//
// Pure: reads only its arguments and cannot fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "core/ledger/settled_bill.h"
#include "core/ledger/ticket_views.h"

namespace velto::ledger {

std::vector<SettleLeg> peer_payment_splits(std::span<const json::Value> splits);

std::optional<std::int64_t> peer_settle_amount(std::optional<std::int64_t> request_total, const json::Value& ticket);

// `bill`: null or not an object counts as none.
TicketBillView bill_from_json(const json::Value& bill, std::int64_t amount);

constexpr std::string_view default_void_reason() { return "other"; }

}  // namespace velto::ledger
