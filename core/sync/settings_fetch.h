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
#pragma once

#include <chrono>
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

// The fetch of one of the three sections above (by name); null for any other section.
using SettingsFetch = Result<void> (*)(store::Store&, const net::NetState&, const std::string&,
                                       std::chrono::milliseconds);
SettingsFetch settings_fetch_of(const session::BranchSettingsSection& section);

}  // namespace velto::sync
