// The settled-bill projection: the completed dine-in order that the ledger records at once when an
// open ticket (a table's bill) is settled, before the cloud service has answered.
//
// project_settled_ticket builds a JSON object of exactly 30 keys (stored in byte order): "id",
// "idempotency_key" and "open_ticket_id" all the ticket id (so the ledger finds the row under it),
// "till_id" and "shift_id" both the till, the teller, "status" "completed", "order_type" "dine_in",
// the bill's figures, the service-charge waiver, the tip, the payment legs, "price_flagged" false,
// "created_at" as given and "items" [] (the bill's lines are not copied).
//
// Legs: one {"amount","is_cash","method"} per given leg; with none given, one leg of the payment
// method for the bill's total. The tip is never a leg; "tip_is_cash" is null for a tip of 0 or
// less, else the cash test of the tip's method (the payment method when none). A waiver, even an
// empty text, sets "service_charge_rate_applied" to 0.0, "service_charge_waived_by" to its text and
// "service_charge_waived_at" to the created-at time; without one, the bill's rate and two nulls.
// A rate that is not finite is written as null. Money stays 64-bit here: the replayed request
// narrows it with a check.
//
// Pure: reads only its arguments and cannot fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "core/ledger/ticket_views.h"
#include "core/menu/cached_payment_method.h"

namespace velto::ledger {

// One part of a split settlement.
struct SettleLeg {
  std::string method;
  std::int64_t amount = 0;
};

// Everything a settlement is projected from.
struct SettledTicket {
  std::string ticket_id;
  std::string branch_id;  // empty when the caller does not know it
  std::string till_id;
  std::string teller_id;
  std::string teller_name;
  std::string payment_method;
  std::vector<SettleLeg> legs;  // may be empty
  TicketBillView bill;
  std::optional<std::string> service_charge_waived_by;  // set when the service charge was waived
  std::int64_t tip_amount = 0;
  std::optional<std::string> tip_payment_method;
  std::string created_at;  // RFC 3339, written as given
};

json::Value project_settled_ticket(const SettledTicket& settled, std::span<const menu::CachedPaymentMethod> methods);

}  // namespace velto::ledger
