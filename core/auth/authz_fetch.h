// The fetch of the signed permission snapshot (GET /devices/me/authz-snapshot) and of the service's
// signing keys (GET /auth/authz-keys), kept in kv "authz:snapshot" and "authz:keys" byte for byte
// as received. Run after the terminal's activation and at each online sign-in, under its caller's
// time bound; every failure ends it quietly, leaving what the store held.
//
// refresh_authz_snapshot:
//   1. no device credential (kv "device:credential", empty counts as none) or no bound branch in
//      the device settings: nothing is sent;
//   2. GET /devices/me/authz-snapshot with "X-Velto-Device" (the LAN device id) and
//      "X-Velto-Device-Token" (the credential), no bearer token; a failure or a reply that does
//      not read as a snapshot ends it;
//   3. verified against the stored keys (session::verify_authz_snapshot, the configured branch,
//      the clock's now in whole seconds); no_key fetches the key list once, stores it (even when
//      the second verification then fails) and verifies again;
//   4. only a valid snapshot is stored, and only when it is not older than the one stored for the
//      same organisation, device and branch: an issued_at or org_epoch below the stored one's
//      would bring back rights the service has since withdrawn.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/net/net_state.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::auth {

std::optional<std::string> device_credential_load(store::Store& store);

// What a fetch did, for the caller's log and the tests; the fetch itself never fails.
enum class SnapshotFetch : std::uint8_t {
  not_configured,  // no credential or no branch: nothing sent
  unreachable,     // a request failed
  unreadable,      // the reply is not a snapshot
  refused,         // it did not verify
  older,           // verified, but older than the stored one
  stored,
};

// `stop` abandons the requests (the caller's time bound); an abandoned fetch is unreachable.
SnapshotFetch refresh_authz_snapshot(net::NetState& net, store::Store& store, std::string_view lan_device_id,
                                     std::stop_token stop = {});

}  // namespace velto::auth
