// The stored session: blob "session:blob", the JSON text of the SessionState in force, written
// compact with its keys in a fixed order so that a restart (or an older or newer build) reads it:
//
//   {"snapshot":{"user_id":"…","display_name":"…","role":"…","org_id":null|"…","branch_id":null|"…",
//    "currency_code":"…","tax_rate":14.0,"tax_inclusive":true,"service_charge_rate":12.5,
//    "service_charge_taxable":false,"require_table_for_orders":false,"online":true,
//    "permissions_loaded":true},
//    "permissions":[{"resource":"orders","action":"create","granted":true}],
//    "token":"…"|null,
//    "authz":null|{"capabilities":[…],"ask_manager":[…],
//                  "limits":{"orders.void":{"max_age_minutes":30,"own":true}},"owner":false}}
//
// Whole rates keep a decimal point ("14.0"). A limit writes only its set bounds (amount, percent,
// value, age in minutes) and "own":true only when true; the limits map is in key byte order.
// Reading: unknown keys are skipped, a key twice or a required key missing fails; org_id,
// branch_id, token and authz may be absent or null (none); inside authz only capabilities is
// required. Whitespace may stand between tokens; anything after the object fails.
//
// Beside it, kv "till:active_user" (the signed-in user id, for the device's till pointers), blob
// "staff:device" (the staff device credential) and kv "staff:token_expires_at" (its expiry,
// core/auth/session_token.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

inline constexpr std::string_view kSessionBlobKey = "session:blob";
inline constexpr std::string_view kActiveUserKey = "till:active_user";
inline constexpr std::string_view kStaffDeviceKey = "staff:device";
inline constexpr std::string_view kTokenExpiresAtKey = "staff:token_expires_at";
// Written by every session put in force or restored and kept across sign-outs (a reconfiguration's
// wipe takes it): someone has signed in on this terminal since it was set up.
inline constexpr std::string_view kSignedInBeforeKey = "session:signed_in_before";

std::string encode_session_blob(const SessionState& state);
// The state of stored bytes, or the reader's error.
Result<SessionState> decode_session_blob(std::string_view bytes);

// Writes "session:blob" with the state's stored form; a failed write is ignored (the next change
// writes the whole state again).
void store_session_blob(store::Store& store, const SessionState& state);

// kv "till:active_user" = the user id, or deleted for an empty one; failures ignored.
void store_active_user(store::Store& store, std::string_view user_id);

// The bytes of blob `key` as text, when present, readable and valid UTF-8.
std::optional<std::string> blob_text(store::Store& store, std::string_view key);

}  // namespace velto::session
