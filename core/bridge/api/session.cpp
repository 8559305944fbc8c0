// Bodies of the session, device and platform calls: each hands its arguments to the core.
#include <string>

#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/print/time_format.h"
#include "core/session/core_version.h"
#include "core/session/device_settings.h"
#include "core/sign_in.h"
#include "core/till_calls.h"
#include "core/wiring/device_wiring.h"

namespace velto::bridge::api {

session::AppRoute app_route(Core& core) { return velto::app_route(core); }

bool can_ask_manager(Core& core, std::string capability) { return velto::can_ask_manager(core, capability); }

std::string branch_timezone(Core& core) { return core.branch_timezone(); }

session::DeviceConfigView device_config(Core& core) { return session::device_config_view(core.store()); }

std::string format_time(Core& core, std::string stamp, print::TimeStyle style) {
  return print::format_branch_time(core.store(), stamp, style, core.current_locale());
}

bool has_permission(Core& core, std::string resource, std::string action) {
  return velto::has_permission(core, resource, action);
}

bool is_rtl(Core& core) { return core.is_rtl(); }

Result<std::shared_ptr<Core>> new_bridge(VeltoConfig config) { return core_new(std::move(config)); }

std::uint32_t pin_wait_seconds(Core& core) { return velto::pin_wait_seconds(core); }

std::optional<session::SessionSnapshot> restore_session_cached(Core& core) {
  return velto::restore_session_cached(core);
}

void set_locale(Core& core, std::string locale) { core.set_locale(std::move(locale)); }

std::string tr(Core& core, std::string key) { return core.tr(key); }

std::string core_version() { return std::string(session::core_version_text()); }

// The version of the call surface: bumped when a function changes its arguments or result.
std::uint32_t ffi_surface_version() { return 6; }

std::string hello(std::string name) {
  return "Velto core v" + std::string(session::core_version_text()) + " says hello, " + name;
}

}  // namespace velto::bridge::api
