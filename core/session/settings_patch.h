// patch_branch_settings_row: the server's answer to a branch settings change made straight on the
// service (the delivery accepting switch, the kitchen routing mode) written into the local copy at
// once, so readers (session::read_branch_settings) show it before the next pull brings the row.
//
// The target is one of the sections the core caches (session::kDeliverySettings, the delivery
// settings as a JSON object; session::kRoutingModeSettings, the effective mode as a JSON string).
// In one transaction under the store lock:
//
// | the branch's synced "branch_settings" row          | written                                   |
// |----------------------------------------------------|-------------------------------------------|
// | an object that has the section's field (null too)  | the field set to the value, the row's data |
// | no row, not JSON, not an object, or no such field  | the value to the section's kv cache entry  |
//
// Text is compact JSON, keys in byte order. No row is created, and `seq`, `peer_seq` and the
// stream state are never touched (the type checksum stays as it was). After the commit the view
// "sync" is announced; a failure (a store error at any statement) rolls back, changes neither
// the row nor the cache, announces nothing and is dropped: the next pull brings the server's copy.
// Nobody signed in, or a session without a branch: nothing is read, written or announced.
//
// The row is read and written inside the one transaction, so a pull or a second patch committing
// between them is never overwritten with an older copy of the row.
//
// Callers: the kitchen routing change (sync/settings_fetch.h: set_routing_mode) and the delivery
// accepting switch (delivery/delivery_calls.h: set_delivery_accepting).
#pragma once

#include "base/json/json.h"
#include "core/session/branch_settings.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

class SessionSlot;


void patch_branch_settings_row(store::Store& store, const session::SessionSlot& session,
                               const session::BranchSettingsSection& target, const json::Value& value);

}  // namespace velto::session
