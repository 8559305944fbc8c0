/*
 * Keeps the terminal's code and picks the screen the app opens on. Setting a code writes it to the
 * store first and then hands the registration to a background task; the route is worked out on the
 * caller's thread from stored settings and session.
 */
#include "core/wiring/device_wiring.h"

#include <optional>
#include <string>
#include <utility>

#include "core/core.h"
#include "core/net/device_registration.h"
#include "core/net/net_state.h"
#include "core/store/store.h"
#include "core/session/session.h"
#include "core/till/current_till.h"

namespace velto {

void set_device_code(Core& core, std::string_view text) {
  std::string code = net::normalize_device_code(text);
  if (code.empty()) return;
  (void)core.store().kv_set("device_code", code);

  const std::string device_id = core.lan_device_id();
  // Built on the caller's thread, so code, session and version are those of this call; only the
  // API configuration is read later, in the task.
  auto request = net::device_registration_request(std::move(code), device_id, core.session_snapshot(),
                                                  core.config().app_version);
  if (!request) return;
  std::weak_ptr<Core> weak = core.self_ref();
  (void)core.spawn_task("velto-register", [weak, request = std::move(*request)](std::stop_token stop) {
    // Built now, so the call carries the token held when it goes out. The core is let go before
    // the call: a task never holds it across a wait.
    std::optional<api::ApiConfiguration> config;
    if (const auto alive = weak.lock()) config = alive->net().api_configuration();
    if (!config) return;
    (void)net::register_device(*config, request, std::move(stop));
  });
}

session::AppRoute app_route(Core& core) {
  const session::DeviceConfig config = session::device_config_load(core.store());
  // Both route questions get this one copy, so a sign-out in between cannot give them different
  // sessions.
  const auto session = core.session().state();
  bool own_till_open = false;
  if (session::route_asks_own_till(config, session)) {
    auto till_id = core.store().kv_get("device_till:" + session->snapshot.user_id);
    if (till_id && *till_id) {
      const auto till = till::load_ledger_till(core.store(), **till_id);
      own_till_open = till && till->status == "open";
    }
  }
  return session::route_decision(config, session, own_till_open);
}

}  // namespace velto
