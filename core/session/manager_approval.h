// authorize_manager_approval: a manager's PIN turned into an approval of one act, or a refusal.
//
// First failure ends it:
//   1. a capability the catalogue does not list: validation "capability" / "unknown capability";
//   2. nobody signed in: unauthenticated "not signed in"; the requester (the signed-in user
//      unless one is given; the review of flagged acts names the act's author) and the branch
//      are copied and the session lock is let go;
//   3. the PIN, trimmed of white space, is checked by offline_verify_pin whether the terminal is
//      online or not; its errors come back unchanged;
//   4. the approver's grants: those of the verified permission snapshot of the session's branch
//      (load_verified_snapshot, snapshot_user_grants); when it gives none, the first synced row
//      of type "teller" of that branch whose "id" is the approver's user id (read_authz_limits);
//   5. none: forbidden "approval" / the text of "approval.why_not_held";
//   6. decide_capability for the approver against the requester: a refusal is forbidden
//      "approval" / the reason's text in `locale`;
//   7. allowed: an ApprovalView with a new version-4 UUID as id, the capability, the approver's
//      id and name, and the act's amount, value and percentage copied unchanged, recorded in the
//      store as issued now for `target` (record_approval_issued; a failed write is returned and no
//      approval given).
// `target` names what the approval is for (the sale, the cart's sale, the bill, the held order:
// the *_target functions of approval_use.h); it serves only acts on that target. Empty: an
// approval for no one thing, which serves only acts whose approvals name no target.
// Where the approval is kept and when it is spent is up to the act that receives it; only
// approvals recorded here serve an act, and only for a while (approval_use.h).
#pragma once

#include <optional>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/session/offline_pin.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "rules/capability_request.h"

namespace velto::session {

Result<api::ApprovalView> authorize_manager_approval(const SessionSlot& session, store::Store& store,
                                                     std::string_view locale, std::string_view pin,
                                                     const rules::CapabilityRequest& request,
                                                     std::optional<std::string_view> requester_id = std::nullopt,
                                                     std::string_view target = {});

// approval_from_holder: steps 1, 2 and 4 to 7 for an approver whose PIN was already verified
// (offline_verify_pin): a sign-off of several acts checks the PIN once and asks each act's
// approval of the same person.
Result<api::ApprovalView> approval_from_holder(const SessionSlot& session, store::Store& store,
                                               std::string_view locale, const PinHolder& approver,
                                               const rules::CapabilityRequest& request,
                                               std::optional<std::string_view> requester_id = std::nullopt,
                                               std::string_view target = {});

// approve_capability: authorize_manager_approval of a request built from a key, an amount, an
// age in minutes and an own flag (no percentage, no value); an unknown key fails with validation
// "capability" / "unknown capability" before any PIN check.
Result<api::ApprovalView> approve_capability(const SessionSlot& session, store::Store& store, std::string_view locale,
                                             std::string_view pin, std::string_view key,
                                             std::optional<std::int64_t> amount_minor,
                                             std::optional<std::int64_t> age_minutes, std::optional<bool> own,
                                             std::string_view target = {});

}  // namespace velto::session
