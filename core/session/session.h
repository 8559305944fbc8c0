// The signed-in session as the core keeps it: the records, and SessionSlot, the core's one holder
// of the session in force.
//
// Minimal version: the records and the slot. Sign-in, restore, the stored form in blob
// "session:blob" and the token handling arrive with the session subsystem.
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/models/staff.h"
#include "base/error.h"
#include "core/session/policy_context.h"

namespace velto::session {

struct SessionSnapshot {
  std::string user_id;
  std::string display_name;
  std::string role;
  std::optional<std::string> org_id;
  std::optional<std::string> branch_id;
  std::string currency_code;
  double tax_rate = 0;
  bool tax_inclusive = false;
  double service_charge_rate = 0;
  bool service_charge_taxable = false;
  bool require_table_for_orders = false;
  bool online = false;
  bool permissions_loaded = false;

  bool operator==(const SessionSnapshot&) const = default;
};

// The limits of a capability are the signed snapshot's record (api::Limits); the permissions
// are the service's permission records (api::UserPermissionItem).
struct AuthzGrants {
  std::vector<std::string> capabilities;
  std::vector<std::string> ask_manager;
  std::map<std::string, api::Limits> limits;
  bool owner = false;
};

struct SessionState {
  SessionSnapshot snapshot;
  std::vector<api::UserPermissionItem> permissions;
  std::optional<std::string> token;
  std::optional<AuthzGrants> authz;
};

// The session in force, or none while nobody is signed in. Thread-safe: readers copy what they
// need under a shared lock, writers replace or change the state under an exclusive one; the lock
// is never held while anything else runs, so it takes no place in the core's lock order.
class SessionSlot {
 public:
  std::optional<SessionState> state() const;
  // The grants of the session in force in the decisions' form, made when they were set; null
  // while nobody is signed in or the session carries no grants.
  std::shared_ptr<const PolicyContext> policy() const;
  // `f` of the ready policy (null when there is none), run under the shared lock: a decision
  // takes no copy at all. `f` must be short and must not reach the session again.
  template <class F>
  auto with_policy(F&& f) const {
    std::shared_lock lock(mutex_);
    return std::forward<F>(f)(policy_.get());
  }
  std::optional<SessionSnapshot> snapshot() const;
  bool is_signed_in() const;
  // The session's branch: unauthenticated "not signed in" without a session, validation
  // branch_id "session has no branch" when it has none.
  Result<std::string> branch_id() const;

  // Replaces the state (none signs out).
  void set(std::optional<SessionState> state);
  // The outbox drain's pause after an expired token: set by the drain (and the session code),
  // cleared by a sign-in. While set, a drain sends nothing.
  bool auth_paused() const { return auth_paused_.load(); }
  void set_auth_paused(bool paused) { auth_paused_.store(paused); }
  // A replay result: reachable (true) sets the session online and clears the count of offline
  // results in a row; unreachable counts one, and the second in a row sets the session offline,
  // so a single lost request never shows the terminal as offline.
  void note_replay_reachable(bool reachable);
  std::uint32_t offline_results() const { return offline_results_.load(); }

  // Changes the state in place under the lock; false, with `change` not run, while signed out.
  template <class F>
  bool update(F&& change) {
    std::unique_lock lock(mutex_);
    if (!state_) return false;
    std::forward<F>(change)(*state_);
    policy_ = policy_of(state_);
    return true;
  }

 private:
  static std::shared_ptr<const PolicyContext> policy_of(const std::optional<SessionState>& state);

  mutable std::shared_mutex mutex_;  // guards state_, policy_
  std::optional<SessionState> state_;  // GUARDED_BY(mutex_)
  std::shared_ptr<const PolicyContext> policy_;  // GUARDED_BY(mutex_)
  std::atomic<bool> auth_paused_{false};
  std::atomic<std::uint32_t> offline_results_{0};
};

}  // namespace velto::session
