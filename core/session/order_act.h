// Acts on a sale that already exists (a void, a refund), decided and approved with what the
// ledger knows of the sale (its own flag and age in minutes; none when unknown): the policy's
// decision (decide_named_capability, never fails) and the manager's approval by PIN
// (approve_capability, with its errors), issued for that sale only (order_target of its key), so
// the approval voids or refunds no other sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::session {

struct SaleFacts {
  std::optional<bool> own;
  std::optional<std::int64_t> age_minutes;
  std::string key;  // the sale's key in the ledger, else the order id as given
};

ActDecisionView decide_order_act(const SessionSlot& session, std::string_view locale, std::string_view key,
                                 std::optional<std::int64_t> amount_minor, const SaleFacts& sale);

Result<api::ApprovalView> approve_order_act(const SessionSlot& session, store::Store& store, std::string_view locale,
                                            std::string_view pin, std::string_view key,
                                            std::optional<std::int64_t> amount_minor, const SaleFacts& sale);

}  // namespace velto::session
