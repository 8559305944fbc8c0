/*
 * Reduces typed text to a terminal code, stores it, and then announces it to the service when the
 * session allows. Storing comes first and does not depend on the rest, so a till that is offline
 * or signed out still keeps its code.
 */
#include "core/device_code.h"

#include <optional>

#include "api/models/devices.h"
#include "base/uuid.h"
#include "core/core.h"
#include "core/net/device_registration.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto {

std::string normalize_device_code(std::string_view text) {
  std::string code;
  for (char c : text) {
    // The limit counts kept characters, not typed ones: "till-07 b9" gives "TILL07" and stops
    // before the b.
    if (code.size() == 6) break;
    if (c >= 'a' && c <= 'z') {
      code += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      code += c;
    }
  }
  return code;
}

void set_device_code(Core& core, std::string_view text) {
  std::string code = normalize_device_code(text);
  // Text with no letter or digit leaves the code stored earlier in place.
  if (code.empty()) return;
  (void)core.store().kv_set("device_code", code);

  const auto device_id = Uuid::parse(core.lan_device_id());
  const auto session = core.session_snapshot();
  if (!device_id || !session || !session->online || !session->branch_id) return;
  const auto branch_id = Uuid::parse(*session->branch_id);
  if (!branch_id) return;

  api::RegisterDeviceRequest request{.app_version = net::app_version_word(core.config().app_version),
                                     .branch_id = *branch_id,
                                     .code = std::move(code),
                                     .id = *device_id,
                                     .kind = api::DeviceKind::pos,
                                     .label = std::nullopt,
                                     .platform = "windows"};
  // The task holds only a weak reference, so waiting to run does not keep the core alive; if the
  // core has gone by then, the task ends without a call.
  std::weak_ptr<Core> weak = core.self_ref();
  (void)core.spawn_task("velto-register", [weak, request = std::move(request)](std::stop_token stop) {
    // Built now, so the call carries the token held when it goes out. The core is let go before
    // the call: a task never holds it across a wait.
    std::optional<api::ApiConfiguration> config;
    if (const auto alive = weak.lock()) config = alive->net().api_configuration();
    if (!config) return;
    (void)net::register_device(*config, request, std::move(stop));
  });
}

}  // namespace velto
