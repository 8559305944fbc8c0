// offline_verify_pin: whose PIN this is, by the offline staff bundle of kv "offline_auth_bundle"
// (api::OfflineAuthBundle), whether the terminal is online or not. Serves a manager's approval
// and the till review's sign-off; callers trim the PIN and check the person's rights themselves.
// Nothing is stored and no session changes.
//
// Every active person with an offline PIN hash is tried in bundle order (argon2_verify); the
// first match is the person, and every remaining one is tried too so that a PIN two people share
// is refused. Errors: the store's own error unchanged; no entry: unauthenticated "no offline
// bundle cached — sign in online once first"; an entry that does not read: internal
// "offline bundle: json: " + the reader's text; no match: unauthenticated "PIN not recognized.";
// two matches: unauthenticated "this PIN belongs to more than one person".
//
// Small version: the PIN check only. Storing the bundle after an online sign-in, its LAN
// secret and the offline sign-in by name and PIN arrive with the session subsystem.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::session {

inline constexpr std::string_view kOfflineBundleKey = "offline_auth_bundle";

struct PinHolder {
  std::string user_id;  // hyphenated lower-case UUID text
  std::string name;

  bool operator==(const PinHolder&) const = default;
};

Result<PinHolder> offline_verify_pin(store::Store& store, std::string_view pin);

}  // namespace velto::session
