#include "core/session/approval_use.h"

#include <string>
#include <tuple>
#include <vector>

#include "base/sqlite/db_error.h"
#include "base/time/datetime.h"
#include "core/session/session_decision.h"
#include "core/store/kv.h"

namespace velto::session {

namespace {

bool figure_covered(const std::optional<std::int64_t>& act, const std::optional<std::int64_t>& approved) {
  return !act || (approved && *act <= *approved);
}

std::string used_key(std::string_view approval_id) {
  std::string key(kApprovalUsedPrefix);
  key += approval_id;
  return key;
}

Result<void> prune_approval_uses(sqlite::Connection& conn, std::int64_t now_ms) {
  auto rows = conn.query_all<std::string, std::string>(
      "SELECT k, updated_at FROM kv WHERE k >= ?1 AND substr(k, 1, length(?1)) = ?1", kApprovalUsedPrefix);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  const std::int64_t cutoff_ms = now_ms - kApprovalUseRetentionMs;
  for (const auto& [key, stamp] : *rows) {
    const auto at = DateTime::parse_rfc3339(stamp);
    if (!at || at->unix_millis() >= cutoff_ms) continue;  // an unreadable stamp is kept
    if (auto d = store::kv_delete_on(conn, key); !d) return d;
  }
  return {};
}

}  // namespace

bool approval_fits(const api::ApprovalView& approval, const rules::CapabilityRequest& act, std::string_view actor_id) {
  return approval.capability == act.capability && approval.approver_id != actor_id &&
         figure_covered(act.amount_minor, approval.amount_minor) &&
         figure_covered(act.percent_bps, approval.percent_bps) && figure_covered(act.value_minor, approval.value_minor);
}

Result<bool> approval_unspent_for(sqlite::Connection& conn, std::string_view approval_id, std::string_view act_key) {
  auto spent_on = store::kv_value_on(conn, used_key(approval_id));
  if (!spent_on) return fail(spent_on.error());
  return !*spent_on || **spent_on == act_key;
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 std::string_view stamp, std::string_view resource, std::string_view locale) {
  auto unspent = approval_unspent_for(conn, approval.id, act_key);
  if (!unspent) return fail(unspent.error());
  if (!*unspent) {
    return fail(VeltoError::forbidden(std::string(resource), reason_text(Reason::not_held, locale)));
  }
  const auto now = DateTime::parse_rfc3339(stamp);
  if (!now) return fail(VeltoError::internal("approval use: unreadable time " + std::string(stamp)));
  if (auto pruned = prune_approval_uses(conn, now->unix_millis()); !pruned) return pruned;
  return store::kv_set_on(conn, used_key(approval.id), act_key, stamp);
}

Result<void> record_approval_use(sqlite::Connection& conn, const api::ApprovalView& approval, std::string_view act_key,
                                 const Clock& clock, std::string_view resource, std::string_view locale) {
  return record_approval_use(conn, approval, act_key, store::utc_stamp(clock), resource, locale);
}

Result<std::optional<api::ApprovalView>> pass_act(store::Store& store, GrantOutcome outcome, const ApprovedAct& act,
                                                  std::string_view actor_id,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale) {
  if (outcome.decision == Decision::allow) return std::optional<api::ApprovalView>();
  const auto refused = [&] { return fail(VeltoError::forbidden(std::string(resource), reason_text(outcome.reason, locale))); };
  if (outcome.decision != Decision::needs_approval || !given || !approval_fits(*given, act.request, actor_id)) {
    return refused();
  }
  auto unspent = [&] {
    auto locked = store.store_lock();
    return approval_unspent_for(locked.conn(), given->id, act.key);
  }();
  if (!unspent) return fail(unspent.error());
  if (!*unspent) return refused();
  return given;
}

Result<std::optional<api::ApprovalView>> gate_act(const SessionSlot& session, store::Store& store,
                                                  const ApprovedAct& act,
                                                  const std::optional<api::ApprovalView>& given,
                                                  std::string_view resource, std::string_view locale) {
  const auto actor = session.snapshot();
  const std::string actor_id = actor ? actor->user_id : std::string();
  return pass_act(store, decide_for_session(session, act.request), act, actor_id, given, resource, locale);
}

}  // namespace velto::session
