// The manager's review list: acts that still need a manager's signature, from two places.
// - Refused commands: dead outbox items the service refused for want of a capability (their
//   refused capability is set); id "op:" + the item's seq.
// - Review flags: acts the service accepted but flagged, fetched from GET /authz/flags and kept
//   in kv "review:flags" (a JSON array of api::CachedFlag, "[]" when empty, replaced whole);
//   id "flag:" + the flag id.
//
// refresh_review_flags: GET /authz/flags (query "approval" = the approval's compact JSON in the
// service's form, api::live_approval_to_value, when given), once more only when the first attempt
// failed for want of a connection. A reply that is no list of flags is the call's decode error
// (internal "decode: ...") and the cache stays as it was: an empty answer must not pass for a
// bad one. The flags without a branch and those of the session's branch (none when signed out:
// only those without a branch) are kept in the server's order, "outbox" is broadcast, and the
// number kept is returned. Any failure leaves the cache untouched.
//
// pending_manager_actions: the refused commands (seq order) then the cached flags (cache order),
// sorted stably by occurred_at bytes; what/why texts in `locale`; never fails (a failing query,
// an unreadable cache, payload or bundle gives less, never an error). It makes no network call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/configuration.h"
#include "api/models/order_requests.h"
#include "api/models/review_flags.h"
#include "base/error.h"
#include "base/json/value.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::till_ops {

inline constexpr std::string_view kReviewFlagsKey = "review:flags";

struct ManagerActionView {
  std::string id;
  std::string kind;  // "refused" or "flagged"
  std::string what;
  std::string why;
  std::string capability;
  std::string author_name;
  std::string author_id;
  std::string occurred_at;
  std::optional<std::int64_t> amount_minor;

  bool operator==(const ManagerActionView&) const = default;
};

struct ManagerActionsView {
  std::uint32_t count = 0;
  std::vector<ManagerActionView> actions;
  std::string headline;
  bool can_authorize = false;
  std::string connection_note;

  bool operator==(const ManagerActionsView&) const = default;
};

// What the review reads and where it sends: the core's store, session, UI locale and the
// service's configuration.
struct ReviewEnv {
  store::Store& store;
  const session::SessionSlot& session;
  std::string locale;
  api::ApiConfiguration config;
};

// The text key naming the kind of act: the capability first, the operation type second.
std::string_view review_what_key(std::string_view capability, std::string_view op_type);

// The first integer "amount_minor", "total_minor", "value_minor" or "refund_amount_minor" of an
// object, else of its member objects in key order, depth first; arrays are not searched.
std::optional<std::int64_t> payload_amount_minor(const json::Value& payload);

std::vector<api::CachedFlag> load_cached_flags(store::Store& store);
void store_cached_flags(store::Store& store, const std::vector<api::CachedFlag>& flags);

Result<std::uint32_t> refresh_review_flags(const ReviewEnv& env, const std::optional<api::ApprovalView>& approval);

ManagerActionsView pending_manager_actions(store::Store& store, const session::SessionSlot& session,
                                           std::string_view locale);

}  // namespace velto::till_ops
