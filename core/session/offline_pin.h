// The offline staff bundle (kv "offline_auth_bundle", api::OfflineAuthBundle) and the PIN checks
// made against it while the service is out of reach.
//
// - store_offline_bundle: the bundle as the last online sign-in fetched it, written whole in its
//   stored form (keys in byte order, "offline_pin_hash" left out when absent and null when null),
//   then store_org_config. Kept across sign-outs: the next person signs in offline from it.
// - store_org_config: kv "org_config", the session's sales settings for the next offline session:
//   {"org_id","currency_code","tax_rate","tax_inclusive","service_charge_rate",
//    "service_charge_taxable","require_table_for_orders"}; a rate that is not finite is null.
// - read_offline_bundle: the stored text by the record's strict reader.
// - set_session_org_settings: below.
// - bundle_lan_secret: the top-level "lan_secret" text of the entry as plain JSON (a bundle the
//   strict reader refuses still gives it); nothing for a missing entry or any other shape.
// - offline_verify_pin: whose PIN this is (PIN alone). Serves a manager's approval and the till
//   review's sign-off; callers trim the PIN and check the person's rights themselves.
// - match_offline_person: the person an offline sign-in signs in (name and PIN, or PIN alone).
//
// Matching. By name: the active people whose name equals the trimmed name with ASCII letters
// folded, in bundle order; the first of them whose hash takes the PIN is the person. By PIN alone:
// every active person with an offline PIN is tried (so that a shared PIN is refused) and exactly
// one must take it. Hashes are checked only through crypto::argon2_verify. Every "PIN not
// recognized." counts towards the terminal's PIN wait (core/session/pin_throttle.h), and while that
// wait runs every check is refused before any hashing.
//
// Errors: the store's own error unchanged; no entry: unauthenticated "no offline bundle cached —
// sign in online once first"; an entry that does not read: internal "offline bundle: json: " +
// the reader's text; by name, nobody active of that name: unauthenticated "No active user named
// “{}” on this device. Check the name, or sign in online once to refresh."; nobody of that name
// with an offline PIN: unauthenticated "“{}” hasn’t signed in online on this device yet —
// connect once to enable offline unlock."; no match: unauthenticated "PIN not recognized.";
// PIN alone, two matches: unauthenticated "this PIN belongs to more than one person"; the wait:
// unauthenticated login.pin_wait in `language`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/staff.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::session {

inline constexpr std::string_view kOfflineBundleKey = "offline_auth_bundle";
inline constexpr std::string_view kOrgConfigKey = "org_config";

struct PinHolder {
  std::string user_id;  // hyphenated lower-case UUID text
  std::string name;

  bool operator==(const PinHolder&) const = default;
};

void store_offline_bundle(store::Store& store, const api::OfflineAuthBundle& bundle, const SessionState& session);
void store_org_config(store::Store& store, const SessionState& session);
Result<api::OfflineAuthBundle> read_offline_bundle(std::string_view text);

// The organisation's sales settings as the service or the pulled settings rows give them: when any
// of the five differs from the signed-in session's (NaN always differs), the session takes them,
// and "session:blob" and "org_config" are written again (after the lock). Nothing while signed out.
struct OrgSalesSettings {
  double tax_rate = 0;
  bool tax_inclusive = false;
  double service_charge_rate = 0;
  bool service_charge_taxable = false;
  bool require_table_for_orders = false;
};
void set_session_org_settings(SessionSlot& session, store::Store& store, const OrgSalesSettings& settings);
std::optional<std::string> bundle_lan_secret(store::Store& store);

// The stored bundle, with the errors above.
Result<api::OfflineAuthBundle> load_offline_bundle(store::Store& store);

Result<PinHolder> offline_verify_pin(store::Store& store, std::string_view pin, std::string_view language = "en");

// The matched person of an offline sign-in (empty `name` after trimming: PIN alone), with the
// bundle it came from.
struct OfflineMatch {
  api::OfflineTellerCredential person;
  Uuid org_id;
};
Result<OfflineMatch> match_offline_person(store::Store& store, std::string_view name, std::string_view pin,
                                          std::string_view language);

// The session of an offline sign-in: the person and the branch id, with kv "org_config"'s sales
// settings (defaults for what is missing or of another type: empty currency, rates 0, tax not
// inclusive, a taxable service charge, no table required); offline, no permissions, token or
// grants. A store error reading "org_config" is returned unchanged.
Result<SessionState> build_offline_session(store::Store& store, const OfflineMatch& match, std::string_view branch_id);

}  // namespace velto::session
