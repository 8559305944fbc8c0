/*
 * Keeps the session state and the policy derived from its grants as one pair behind a shared
 * mutex. Readers take copies under a shared lock, while a replacement swaps both values under one
 * exclusive lock. Results of exchanges with the service change just the snapshot's online flag,
 * helped by an atomic count kept outside the mutex.
 */
#include "core/session/session.h"

#include "core/session/capability_decision.h"

namespace velto::session {

std::optional<SessionState> SessionSlot::state() const {
  std::shared_lock lock(mutex_);
  return state_;
}

std::optional<SessionSnapshot> SessionSlot::snapshot() const {
  std::shared_lock lock(mutex_);
  if (!state_) return std::nullopt;
  return state_->snapshot;
}

bool SessionSlot::is_signed_in() const {
  std::shared_lock lock(mutex_);
  return state_.has_value();
}

Result<std::string> SessionSlot::branch_id() const {
  std::shared_lock lock(mutex_);
  if (!state_) return fail(VeltoError::unauthenticated("not signed in"));
  if (!state_->snapshot.branch_id) return fail(VeltoError::validation("branch_id", "session has no branch"));
  return *state_->snapshot.branch_id;
}

// The returned pointer shares ownership, so a caller's policy stays valid after a later set
// replaces it.
std::shared_ptr<const PolicyContext> SessionSlot::policy() const {
  std::shared_lock lock(mutex_);
  return policy_;
}

// Null also for a signed-in session without grants, so a null policy does not prove that nobody is
// signed in.
std::shared_ptr<const PolicyContext> SessionSlot::policy_of(const std::optional<SessionState>& state) {
  if (!state || !state->authz) return nullptr;
  return std::make_shared<const PolicyContext>(policy_context_from_grants(*state->authz));
}

void SessionSlot::set(std::optional<SessionState> state) {
  auto policy = policy_of(state);  // made before the lock: readers never wait on it
  std::unique_lock lock(mutex_);
  state_ = std::move(state);
  policy_ = std::move(policy);
}

// Both ids come from one snapshot copy, so they cannot mix two sessions. A missing branch is
// passed on as none, unlike in branch_id(), where it is an error.
Result<std::pair<std::string, std::optional<std::string>>> session_org_branch(const SessionSlot& session) {
  const auto snapshot = session.snapshot();
  if (!snapshot) return fail(VeltoError::unauthenticated("not signed in"));
  if (!snapshot->org_id) return fail(VeltoError::validation("org_id", "session has no org"));
  return std::pair{*snapshot->org_id, snapshot->branch_id};
}

void set_session_online(SessionSlot& session, bool online) {
  if (online) {
    {
      std::unique_lock lock(session.mutex_);
      if (session.state_) session.state_->snapshot.online = true;
    }
    session.offline_results_.store(0);
    return;
  }
  // The first in a row only counts (the count wraps after 2^32 - 1, which counts as a first).
  const std::uint32_t before = session.offline_results_.fetch_add(1);
  // Two offline results in a row see 0, then 1: the first stops here, the second goes on and sets
  // the flag.
  if (before == 0 || before == UINT32_MAX) return;
  std::unique_lock lock(session.mutex_);
  if (session.state_) session.state_->snapshot.online = false;
}

}  // namespace velto::session
