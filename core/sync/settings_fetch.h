// The fetches of the branch settings the core keeps a cached copy of (the loyalty programme, the
// kitchen routing mode, the delivery settings), started by a reader that got the cached answer
// (core/session/settings_refresh.h has the start rule).
//
// | setting       | section                               | operation          | text kept in the cache      |
// |---------------|---------------------------------------|--------------------|-----------------------------|
// | loyalty       | "loyalty", cache:loyalty_settings     | GetLoyaltySettings | the record as a JSON object |
// | routing mode  | "kitchen_routing_effective", cache:kitchen_routing_mode | GetRoutingMode | `effective` as a JSON string |
// | delivery      | "delivery", cache:delivery_settings   | GetBranchSettings  | the record as a JSON object |
//
// A fetch makes one request for the branch under bounded_server_call, writes the text with kv_set
// and then publishes the view "sync" once. Every failure (late, transport, status, decode, the
// write) is returned with nothing written and nothing published, so the old copy stays. A fetch
// holds the store and the network state only, never the core, so it may run on a core task.
//
// set_routing_mode: the branch's kitchen routing mode changed on the service (not queued: it
// fails when the service cannot be reached). Checks in this order, stopping at the first:
// the session's branch (unauthenticated "not signed in"; validation "branch_id" "session has no
// branch"); a mode given must be "kds", "till", "both" or "off", byte for byte (validation "mode"
// "mode must be kds, till, both, or off"; nothing sent); the branch must be a UUID (validation
// "branch_id" "invalid id '<branch>'"). Then PUT /kitchen/routing-mode {"branch_id":B,"mode":M or
// null} under the limit counted on `sleeper` (net::put_routing_mode; its errors unchanged), and
// the answer's `effective` written into the local copy (patch_branch_settings_row: the synced row's
// field when it has one, else the cache entry; its outcome not looked at), so the next read of the
// mode gives it. Answers `effective` as the service sent it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/error.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/session/branch_settings.h"
#include "core/store/store.h"

namespace velto::sync {

Result<void> refresh_loyalty_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                      std::chrono::milliseconds limit = net::kServerCallLimit);
Result<void> refresh_routing_mode(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                  std::chrono::milliseconds limit = net::kServerCallLimit);
Result<void> refresh_delivery_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                       std::chrono::milliseconds limit = net::kServerCallLimit);

Result<std::string> set_routing_mode(store::Store& store, const session::SessionSlot& session,
                                     const net::NetState& net, Sleeper& sleeper, const std::optional<std::string>& mode,
                                     std::chrono::milliseconds limit = net::kServerCallLimit);

// The fetch of one of the three sections above (by name); null for any other section.
using SettingsFetch = Result<void> (*)(store::Store&, const net::NetState&, const std::string&,
                                       std::chrono::milliseconds);
SettingsFetch settings_fetch_of(const session::BranchSettingsSection& section);

}  // namespace velto::sync
