/*
 * Turns the session state into its stored JSON text and back, and reads and writes the store
 * entries around it. Private mirror records fix the key order and say which keys may be missing;
 * encoding copies the state into them, decoding moves it out again. The snapshot needs no mirror
 * because it carries its own field list. Writes drop their errors, whereas decoding reports them.
 */
#include "core/session/session_blob.h"

#include "core/store/store.h"
#include "core/text/utf8.h"

namespace velto::session {
namespace {

// The stored forms of the parts whose key order or emptiness rules differ from the service's
// records: a permission is written resource, action, granted; a limit writes "own" only when true.
struct StoredPermission {
  std::string resource;
  std::string action;
  bool granted = false;

  static constexpr std::string_view json_name = "PermissionEntry";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredPermission;
    // The order here is the order of the keys in the text, which the stored form fixes;
    // rearranging the fields changes what is written.
    return std::make_tuple(VELTO_FIELD(resource), VELTO_FIELD(action), VELTO_FIELD(granted));
  }
};

// Bounds are whole numbers, and an unset one writes no key, so a limit with nothing set becomes
// {}. A fractional bound such as 1.5 makes the whole blob fail to decode.
struct StoredLimits {
  std::optional<std::int64_t> max_amount;
  std::optional<std::int64_t> max_percent;
  std::optional<std::int64_t> max_value;
  std::optional<std::int64_t> max_age_minutes;
  bool own = false;

  static constexpr std::string_view json_name = "Limits";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredLimits;
    using json::Emit;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(max_amount), VELTO_FIELD(max_percent), VELTO_FIELD(max_value),
                           VELTO_FIELD(max_age_minutes),
                           VELTO_FIELD(own, Presence::defaulted).emit(Emit::when_not_default));
  }
};

struct StoredAuthz {
  std::vector<std::string> capabilities;
  std::vector<std::string> ask_manager;
  std::map<std::string, StoredLimits> limits;
  bool owner = false;

  static constexpr std::string_view json_name = "AuthzGrants";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredAuthz;
    using json::Presence;
    // Capabilities is the one required key: authz without it fails to decode, while the other
    // three fall back to an empty list, an empty map and false.
    return std::make_tuple(VELTO_FIELD(capabilities), VELTO_FIELD(ask_manager, Presence::defaulted),
                           VELTO_FIELD(limits, Presence::defaulted), VELTO_FIELD(owner, Presence::defaulted));
  }
};

struct StoredSession {
  SessionSnapshot snapshot;
  std::vector<StoredPermission> permissions;
  std::optional<std::string> token;
  std::optional<StoredAuthz> authz;

  static constexpr std::string_view json_name = "SessionState";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredSession;
    using json::Emit;
    // Snapshot and permissions must be present, even if the permissions are an empty list. Token
    // and authz are written as null when there is none, so their keys always appear in the text.
    return std::make_tuple(VELTO_FIELD(snapshot), VELTO_FIELD(permissions),
                           VELTO_FIELD(token).emit(Emit::null_when_none),
                           VELTO_FIELD(authz).emit(Emit::null_when_none));
  }
};

// Copies, since the caller's state stays in use. A field added to the session records must be
// carried here and in state_of, or it is lost on the round trip.
StoredSession stored_of(const SessionState& state) {
  StoredSession out{state.snapshot, {}, state.token, std::nullopt};
  out.permissions.reserve(state.permissions.size());
  for (const api::UserPermissionItem& p : state.permissions) out.permissions.push_back({p.resource, p.action, p.granted});
  if (state.authz) {
    // Made even when the grants are empty: empty grants and no grants are different states, and
    // policy_of and session_can treat them differently.
    StoredAuthz& a = out.authz.emplace();
    a.capabilities = state.authz->capabilities;
    a.ask_manager = state.authz->ask_manager;
    a.owner = state.authz->owner;
    for (const auto& [key, l] : state.authz->limits) {
      a.limits.emplace(key, StoredLimits{l.max_amount, l.max_percent, l.max_value, l.max_age_minutes, l.own});
    }
  }
  return out;
}

// Takes the record by value so that its strings and lists can be moved out rather than copied.
SessionState state_of(StoredSession stored) {
  SessionState out{std::move(stored.snapshot), {}, std::move(stored.token), std::nullopt};
  out.permissions.reserve(stored.permissions.size());
  for (StoredPermission& p : stored.permissions) {
    // The service's record is filled by position as action, granted, resource, unlike the stored
    // order. Action and resource are both strings, so swapping them would still compile and would
    // silently exchange the two.
    out.permissions.push_back({std::move(p.action), p.granted, std::move(p.resource)});
  }
  if (stored.authz) {
    AuthzGrants& a = out.authz.emplace();
    a.capabilities = std::move(stored.authz->capabilities);
    a.ask_manager = std::move(stored.authz->ask_manager);
    a.owner = stored.authz->owner;
    for (auto& [key, l] : stored.authz->limits) {
      a.limits.emplace(key, api::Limits{l.max_amount, l.max_percent, l.max_value, l.max_age_minutes, l.own});
    }
  }
  return out;
}

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string encode_session_blob(const SessionState& state) { return json::to_json(stored_of(state)); }

Result<SessionState> decode_session_blob(std::string_view bytes) {
  auto stored = json::from_json<StoredSession>(bytes);
  // The prefix tells a broken stored session from other JSON errors.
  if (!stored) return fail(json::to_velto_error(stored.error(), "session blob: json: "));
  return state_of(std::move(*stored));
}

void store_session_blob(store::Store& store, const SessionState& state) {
  // Held in a local so that the bytes stay alive for the whole write.
  const std::string text = encode_session_blob(state);
  (void)store.blob_set(kSessionBlobKey, bytes_of(text));
}

void store_active_user(store::Store& store, std::string_view user_id) {
  if (user_id.empty()) {
    (void)store.kv_delete(kActiveUserKey);
  } else {
    (void)store.kv_set(kActiveUserKey, user_id);
  }
}

// A failed read, a missing blob and invalid UTF-8 all give none, so a caller cannot tell them
// apart.
std::optional<std::string> blob_text(store::Store& store, std::string_view key) {
  auto bytes = store.blob_get(key);
  if (!bytes || !*bytes) return std::nullopt;
  // Copied by length, so a zero byte inside the blob does not cut the text short.
  std::string text((*bytes)->begin(), (*bytes)->end());
  if (!text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace velto::session
