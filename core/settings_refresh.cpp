#include "core/settings_refresh.h"

#include <functional>
#include <memory>
#include <utility>

#include "api/delivery_api.h"
#include "api/kitchen_api.h"
#include "api/loyalty_api.h"
#include "core/core.h"
#include "core/net/net_state.h"
#include "core/session/settings_refresh.h"
#include "core/store/names.h"
#include "core/store/store.h"

namespace velto {

namespace {

template <class Operation, class ToText>
Result<void> fetch_and_keep(store::Store& store, const net::NetState& net, const std::string& branch_id,
                            std::string_view cache_key, std::chrono::milliseconds limit, Operation operation,
                            ToText to_text) {
  const api::ApiConfiguration config = net.api_configuration();
  auto reply = net::bounded_server_call(
      [&](std::stop_token stop) { return operation(config, std::optional<std::string>(branch_id), std::move(stop)); },
      limit);
  if (!reply) return fail(std::move(reply.error()));
  if (auto written = store.kv_set(cache_key, to_text(*reply)); !written) return written;
  store.publish_view_change(store::view::sync);
  return {};
}

using Refresh = Result<void> (*)(store::Store&, const net::NetState&, const std::string&, std::chrono::milliseconds);

Refresh refresh_of(const session::BranchSettingsSection& section) {
  if (section.name == session::kLoyaltySettings.name) return &refresh_loyalty_settings;
  if (section.name == session::kRoutingModeSettings.name) return &refresh_routing_mode;
  if (section.name == session::kDeliverySettings.name) return &refresh_delivery_settings;
  return nullptr;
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

Result<session::BranchSettingsRead> read_setting_with_refresh(Core& core, const session::BranchSettingsSection& section,
                                                              std::chrono::milliseconds limit) {
  auto read = session::read_branch_settings(core.store(), core.session(), section);
  if (!read || read->source != session::BranchSettingsSource::cache) return read;
  const Refresh refresh = refresh_of(section);
  if (refresh == nullptr) return read;
  if (!session::claim_settings_fetch(core.store(), core.session(), core.settings_fetches(), section)) return read;
  auto branch = core.session_branch_id();
  if (!branch) return read;
  (void)core.spawn_task("velto-settings",
                        [store = core.store_ptr(), net = core.net_ptr(), branch = std::move(*branch), refresh,
                         limit](std::stop_token) { (void)refresh(*store, *net, branch, limit); });
  return read;
}

}  // namespace velto
