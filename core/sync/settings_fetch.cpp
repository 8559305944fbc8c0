/*
 * Copies three branch settings from the service into the store's kv cache, and changes one of
 * them, the routing mode, on the service. The three refresh functions differ only in cache key,
 * operation and text form, and hand these to one template that makes the call, writes the text and
 * announces it. settings_fetch_of picks the refresh for a section, so a caller can start one
 * without knowing the setting. set_routing_mode goes the other way: it checks its input, sends the
 * change and then patches the local copy from the answer.
 */
#include "core/sync/settings_fetch.h"

#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>

#include "api/delivery_api.h"
#include "api/kitchen_api.h"
#include "api/loyalty_api.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/net/server_fetches.h"
#include "core/session/session.h"
#include "core/session/settings_refresh.h"
#include "core/session/settings_patch.h"
#include "core/store/names.h"

namespace velto::sync {

namespace {

// The view is published last, so a reader that reacts to it finds the new text in the cache. Both
// error returns come before that point, which is why a failure leaves readers undisturbed.
template <class Operation, class ToText>
Result<void> fetch_and_keep(store::Store& store, const net::NetState& net, const std::string& branch_id,
                            std::string_view cache_key, std::chrono::milliseconds limit, Operation operation,
                            ToText to_text) {
  const api::ApiConfiguration config = net.api_configuration();
  // The lambda borrows config, branch_id and operation by reference, so all three must stay alive
  // for as long as it can run.
  auto reply = net::bounded_server_call(
      [&](std::stop_token stop) { return operation(config, std::optional<std::string>(branch_id), std::move(stop)); },
      limit);
  if (!reply) return fail(std::move(reply.error()));
  if (auto written = store.kv_set(cache_key, to_text(*reply)); !written) return written;
  store.publish_view_change(store::view::sync);
  return {};
}

}  // namespace

Result<void> refresh_loyalty_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                      std::chrono::milliseconds limit) {
  return fetch_and_keep(store, net, branch_id, session::kLoyaltySettings.cache_key, limit,
                        [](const auto&... a) { return api::GetLoyaltySettings(a...); },
                        [](const api::LoyaltySettings& s) { return json::to_json(s); });
}

Result<void> refresh_routing_mode(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                  std::chrono::milliseconds limit) {
  // Only `effective` is kept out of the whole reply. An effective mode of till is stored with its
  // JSON quotes, as "till", so a reader has to parse it.
  return fetch_and_keep(store, net, branch_id, session::kRoutingModeSettings.cache_key, limit,
                        [](const auto&... a) { return api::GetRoutingMode(a...); },
                        [](const api::RoutingModeResponse& r) { return json::to_string(json::Value(r.effective)); });
}

Result<void> refresh_delivery_settings(store::Store& store, const net::NetState& net, const std::string& branch_id,
                                       std::chrono::milliseconds limit) {
  return fetch_and_keep(store, net, branch_id, session::kDeliverySettings.cache_key, limit,
                        [](const auto&... a) { return api::GetBranchSettings(a...); },
                        [](const api::BranchDeliverySettings& s) {
                          return json::to_string(api::write_branch_delivery_settings_json(s));
                        });
}

Result<std::string> set_routing_mode(store::Store& store, const session::SessionSlot& session,
                                     const net::NetState& net, Sleeper& sleeper, const std::optional<std::string>& mode,
                                     std::chrono::milliseconds limit) {
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  if (mode && *mode != "kds" && *mode != "till" && *mode != "both" && *mode != "off") {
    return fail(VeltoError::validation("mode", "mode must be kds, till, both, or off"));
  }
  auto branch_id = Uuid::parse(*branch);
  if (!branch_id) return fail(VeltoError::validation("branch_id", "invalid id '" + *branch + "'"));
  // The request carries the parsed id written out again, not the session's own text.
  auto answer = net::put_routing_mode(sleeper, net.api_configuration(),
                                      api::RoutingModeRequest{branch_id->to_string(), mode}, limit);
  if (!answer) return fail(std::move(answer.error()));
  // The patch must come before the return, which moves `effective` out of the answer. That move is
  // spelled out because `effective` is a member, not a local the compiler would move by itself.
  session::patch_branch_settings_row(store, session, session::kRoutingModeSettings, json::Value(answer->effective));
  return std::move(answer->effective);
}

// Sections are matched by name, not by address, so a copy of a section works too. A function
// pointer carries no default arguments, so a caller going through it must pass the limit itself.
SettingsFetch settings_fetch_of(const session::BranchSettingsSection& section) {
  if (section.name == session::kLoyaltySettings.name) return &refresh_loyalty_settings;
  if (section.name == session::kRoutingModeSettings.name) return &refresh_routing_mode;
  if (section.name == session::kDeliverySettings.name) return &refresh_delivery_settings;
  return nullptr;
}

}  // namespace velto::sync
