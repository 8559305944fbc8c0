// The signed permission snapshot on this terminal: its verification, its loading from the store
// and one member of staff's grants out of it. The fetch that stores it is auth/authz_fetch.h.
//
// verify_authz_snapshot, first failure wins:
//   1. the key list (kv "authz:keys", a JSON array) does not parse, has no object whose "kid" is
//      the envelope's kid (only the first such object counts), or that object's "public_key" is
//      not 64 hex digits of a curve point: no_key;
//   2. "sig" is not 128 hex digits, or the Ed25519 check of build_authz_snapshot_payload fails:
//      bad_signature;
//   3. the body names another device: wrong_device; another branch: wrong_branch;
//   4. now (whole seconds) has reached expires_at: expired.
// load_verified_snapshot: the stored snapshot ("authz:snapshot") verified afresh against the
// stored keys, the terminal's stored LAN device id, `branch_id` and the store clock's now; none on
// any failure. It only reads: nothing verified is kept between loads.
// snapshot_user_grants: the first user with the id, when active, as session grants (keys in
// catalogue order, numbers without a row dropped, limits re-keyed by capability key).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "api/models/authz_snapshot.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

enum class SnapshotCheck : std::uint8_t { valid, bad_signature, no_key, wrong_device, wrong_branch, expired };

SnapshotCheck verify_authz_snapshot(const api::SignedSnapshot& snapshot, std::string_view key_list,
                                    std::string_view device_id, std::string_view branch_id, std::int64_t now_s);
// Steps 3 and 4 alone.
SnapshotCheck snapshot_body_check(const api::SnapshotBody& body, std::string_view device_id,
                                  std::string_view branch_id, std::int64_t now_s);

std::optional<api::SnapshotBody> load_verified_snapshot(store::Store& store, std::string_view branch_id);

const api::SnapshotUser* snapshot_user(const api::SnapshotBody& body, std::string_view user_id);
std::optional<AuthzGrants> snapshot_user_grants(const api::SnapshotBody& body, std::string_view user_id);

}  // namespace velto::session
