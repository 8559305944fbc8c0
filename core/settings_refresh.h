// The branch settings the core fetches itself (the loyalty programme, the kitchen routing mode,
// the delivery settings): the reader that serves the synced field or the cached copy and, for a
// cached (stale) answer, starts the setting's one fetch (session/settings_refresh.h has the rule).
//
// | setting       | section                               | operation          | text kept in the cache      |
// |---------------|---------------------------------------|--------------------|-----------------------------|
// | loyalty       | "loyalty", cache:loyalty_settings     | GetLoyaltySettings | the record as a JSON object |
// | routing mode  | "kitchen_routing_effective", cache:kitchen_routing_mode | GetRoutingMode | `effective` as a JSON string |
// | delivery      | "delivery", cache:delivery_settings   | GetBranchSettings  | the record as a JSON object |
//
// A fetch makes one request for the session's branch under bounded_server_call, writes the text
// with kv_set and then publishes the view "sync" once. Every failure (late, transport, status,
// decode, the write) ends it silently: nothing written, nothing published, the old copy kept.
// The fetch runs on a core task holding the store and the network state, never the core itself.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/net/bounded_call.h"
#include "core/session/branch_settings.h"

namespace velto {

class Core;

namespace store {
class Store;
}  // namespace store

namespace net {
class NetState;
}  // namespace net

// The three settings' fetches: the request, the cache write and the "sync" notice.
Result<void> refresh_loyalty_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                      std::chrono::milliseconds limit = net::kServerCallLimit);
Result<void> refresh_routing_mode(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                  std::chrono::milliseconds limit = net::kServerCallLimit);
Result<void> refresh_delivery_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                       std::chrono::milliseconds limit = net::kServerCallLimit);

// The reader of one of the three sections (session::kLoyaltySettings, kRoutingModeSettings,
// kDeliverySettings): read_branch_settings, then for a cached answer the start rule, which may
// start the fetch on a core task. Returns at once; never waits for the fetch.
Result<session::BranchSettingsRead> read_setting_with_refresh(Core& core, const session::BranchSettingsSection& section,
                                                              std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto
