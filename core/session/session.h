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
#include "base/json/json.h"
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

  // The stored form inside "session:blob" (core/session/session_blob.h).
  static constexpr std::string_view json_name = "SessionSnapshot";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = SessionSnapshot;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(user_id), VELTO_FIELD(display_name), VELTO_FIELD(role),
                           VELTO_FIELD(org_id).emit(Emit::null_when_none),
                           VELTO_FIELD(branch_id).emit(Emit::null_when_none), VELTO_FIELD(currency_code),
                           VELTO_FIELD(tax_rate), VELTO_FIELD(tax_inclusive), VELTO_FIELD(service_charge_rate),
                           VELTO_FIELD(service_charge_taxable), VELTO_FIELD(require_table_for_orders),
                           VELTO_FIELD(online), VELTO_FIELD(permissions_loaded));
  }
};

// The limits of a capability are the signed snapshot's record (api::Limits); the permissions
// are the service's permission records (api::UserPermissionItem).
struct AuthzGrants {
  std::vector<std::string> capabilities;
  std::vector<std::string> ask_manager;
  std::map<std::string, api::Limits> limits;
  bool owner = false;

  bool operator==(const AuthzGrants&) const = default;
};

struct SessionState {
  SessionSnapshot snapshot;
  std::vector<api::UserPermissionItem> permissions;
  std::optional<std::string> token;
  std::optional<AuthzGrants> authz;

  bool operator==(const SessionState&) const = default;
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
  // Offline results in a row, as set_session_online counts them.
  std::uint32_t offline_results() const { return offline_results_.load(); }
  // The bearer token in the network state is a previous teller's, kept after an offline sign-in
  // of somebody else only so that the items queued before the hand-over can still be sent: the
  // drain sends under it only items whose outbox sequence is at most handover_seq(), then drops
  // the token. Set by the offline sign-in; cleared with the token.
  bool previous_teller_token() const { return previous_teller_token_.load(); }
  std::int64_t handover_seq() const { return handover_seq_.load(); }
  void set_previous_teller_token(bool kept, std::int64_t last_seq = 0) {
    handover_seq_.store(kept ? last_seq : 0);
    previous_teller_token_.store(kept);
  }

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
  friend void set_session_online(SessionSlot& session, bool online);
  static std::shared_ptr<const PolicyContext> policy_of(const std::optional<SessionState>& state);

  mutable std::shared_mutex mutex_;  // guards state_, policy_
  std::optional<SessionState> state_;  // GUARDED_BY(mutex_)
  std::shared_ptr<const PolicyContext> policy_;  // GUARDED_BY(mutex_)
  std::atomic<bool> auth_paused_{false};
  std::atomic<std::uint32_t> offline_results_{0};
  std::atomic<bool> previous_teller_token_{false};
  std::atomic<std::int64_t> handover_seq_{0};
};

// The outcome of an exchange with the service (the drain, a replay, a pull, an attendance call,
// the connectivity check): online (true) sets the signed-in session online and clears the count
// of offline results in a row; offline counts one, and only the second in a row sets the session
// offline, so a single lost request never shows the terminal as offline.
void set_session_online(SessionSlot& session, bool online);

// The signed-in person's organisation and branch: unauthenticated "not signed in" without a
// session, validation "org_id" "session has no org" without an organisation.
Result<std::pair<std::string, std::optional<std::string>>> session_org_branch(const SessionSlot& session);

}  // namespace velto::session
