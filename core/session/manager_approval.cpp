/*
 * Turns a PIN, or a person whose PIN was already checked, into a recorded approval. Control runs
 * one way: approve_capability builds a request for authorize_manager_approval, which resolves the
 * PIN and passes the person to approval_from_holder, where the rights are decided and the approval
 * is written. The session, the snapshot and the teller rows are read before the store transaction
 * opens, so the transaction holds just the one record. A refusal or store error travels back as a
 * failed Result, and an approval is returned only after its record was written.
 */
#include "core/session/manager_approval.h"

#include <string>
#include <vector>

#include "base/uuid.h"
#include "core/session/approval_use.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/capability_catalogue.h"
#include "core/session/capability_decision.h"
#include "core/session/offline_pin.h"
#include "core/session/staff_grants.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "rules/text.h"

namespace velto::session {

namespace {

// The first row whose id matches ends the search with whatever read_authz_limits gives for it, so
// a later row with the same id is not consulted. Rows whose id is missing or not text are passed
// over.
std::optional<AuthzGrants> teller_row_grants(store::Store& store, std::string_view branch_id,
                                             std::string_view user_id) {
  for (const json::Value& row : store::sync_rows_read_type(store, branch_id, store::row::teller)) {
    const json::Value* id = row.find("id");
    const std::string* text = id == nullptr ? nullptr : id->as_string();
    if (text != nullptr && *text == user_id) return read_authz_limits(row);
  }
  return std::nullopt;
}

}  // namespace

Result<api::ApprovalView> approval_from_holder(const SessionSlot& session, store::Store& store,
                                               std::string_view locale, const PinHolder& approver,
                                               const rules::CapabilityRequest& request,
                                               std::optional<std::string_view> requester_id,
                                               std::string_view target) {
  // Checked here as well as in authorize_manager_approval, because callers with an already
  // verified holder enter at this point.
  if (find_capability(request.capability) == nullptr) {
    return fail(VeltoError::validation("capability", "unknown capability"));
  }
  const auto snapshot = session.snapshot();
  if (!snapshot) return fail(VeltoError::unauthenticated("not signed in"));
  const std::string requester = requester_id ? std::string(*requester_id) : snapshot->user_id;
  // A session without a branch does not fail here: the lookups below run with an empty branch id
  // and decide whether there are grants.
  const std::string branch_id = snapshot->branch_id.value_or("");

  // The service's signed statement first; a synced teller row only when it names no grants.
  std::optional<AuthzGrants> grants;
  if (const auto body = load_verified_snapshot(store, branch_id)) grants = snapshot_user_grants(*body, approver.user_id);
  // Tests the grants and not the snapshot body, since a snapshot can load and still give nothing
  // for this approver.
  if (!grants) grants = teller_row_grants(store, branch_id, approver.user_id);
  if (!grants) return fail(VeltoError::forbidden("approval", reason_text(Reason::not_held, locale)));
  // A set optional is the refusal and an empty one is consent. With a limit of 1000, a request for
  // 1500 comes back with a reason and one for 1000 passes.
  if (auto refusal = decide_capability(*grants, approver.user_id, requester, request)) {
    return fail(VeltoError::forbidden("approval", reason_text(*refusal, locale)));
  }
  // The fields are filled by position, so this list must follow the field order of ApprovalView.
  api::ApprovalView approval{Uuid::v4().to_string(), request.capability, approver.user_id, approver.name,
                             request.amount_minor,   request.value_minor, request.percent_bps};
  // The issue time comes from the locked store's own clock, read inside the transaction. The
  // second lambda parameter stays unnamed because this write does not use it.
  auto issued = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return record_approval_issued(locked.conn(), approval, store::utc_stamp(locked.clock()), target);
  });
  if (!issued) return fail(std::move(issued.error()));
  return approval;
}

Result<api::ApprovalView> authorize_manager_approval(const SessionSlot& session, store::Store& store,
                                                     std::string_view locale, std::string_view pin,
                                                     const rules::CapabilityRequest& request,
                                                     std::optional<std::string_view> requester_id,
                                                     std::string_view target) {
  // Comes before the PIN check, so a misspelt capability costs no hashing and adds nothing to the
  // PIN wait.
  if (find_capability(request.capability) == nullptr) {
    return fail(VeltoError::validation("capability", "unknown capability"));
  }
  if (!session.snapshot()) return fail(VeltoError::unauthenticated("not signed in"));
  // The trimming has to happen here, because offline_verify_pin compares the text as given: "
  // 4321\t" is looked up as "4321".
  auto approver = offline_verify_pin(store, rules::trim_white_space(pin), locale);
  if (!approver) return fail(approver.error());
  return approval_from_holder(session, store, locale, *approver, request, requester_id, target);
}

Result<api::ApprovalView> approve_capability(const SessionSlot& session, store::Store& store, std::string_view locale,
                                             std::string_view pin, std::string_view key,
                                             std::optional<std::int64_t> amount_minor,
                                             std::optional<std::int64_t> age_minutes, std::optional<bool> own,
                                             std::string_view target) {
  // The empty requester makes the signed-in user the one who asks, so that user's own PIN is
  // refused.
  return authorize_manager_approval(session, store, locale, pin,
                                    named_capability_request(key, amount_minor, age_minutes, own), std::nullopt,
                                    target);
}

}  // namespace velto::session
