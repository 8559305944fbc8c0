// Bodies of the session, device and platform calls: each hands its arguments to the core.
#include <string>
#include <vector>

#include "core/bridge/gen/api.h"
#include "core/cart/cart_deals.h"
#include "core/core.h"
#include "core/menu/org_logo.h"
#include "core/net/printer_send.h"
#include "core/print/display_format.h"
#include "core/print/elapsed.h"
#include "core/print/printer_encoding.h"
#include "core/print/time_format.h"
#include "core/session/manager_approval.h"
#include "core/session/core_version.h"
#include "core/session/device_code.h"
#include "core/session/core_can.h"
#include "core/session/device_settings.h"
#include "core/session/session_decision.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/till_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/device_wiring.h"
#include "core/wiring/lan_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/reconfigure_wiring.h"

namespace velto::bridge::api {

// Connects the bridge to the core's session, permission, device setting and printer calls. A
// device is activated and a person signs in, unlocks offline or is restored from a saved session;
// the permission calls then judge by the session the Core holds. Device settings go through the
// store, and language-dependent text takes the Core's current locale. Most bodies only pick the
// parts of the Core a routine needs, but the printer address is checked here and a new LAN hub is
// stored before the LAN is told.
session::AppRoute app_route(Core& core) { return velto::app_route(core); }

bool can_ask_manager(Core& core, std::string capability) { return velto::can_ask_manager(core, capability); }

std::string branch_timezone(Core& core) { return core.branch_timezone(); }

// The code order numbers carry: the first read makes and stores it, as a sale would.
std::string device_code(Core& core) { return session::ensure_device_code(core.store()); }

// Read from the store on each call, so a setting just changed shows in the next view.
session::DeviceConfigView device_config(Core& core) { return session::device_config_view(core.store()); }

// The first read makes and keeps it, as the LAN's start would.
std::string device_id(Core& core) { return core.lan_device_id(); }

std::string format_money(Core& core, std::int64_t amount_minor, std::string currency_code, bool plus_sign) {
  // The amount is a whole number of minor units, so no fraction is rounded on the way in; the
  // locale is the one in force at the call.
  return print::format_money_minor(amount_minor, currency_code, core.current_locale(), plus_sign);
}

std::string format_time(Core& core, std::string stamp, print::TimeStyle style) {
  return print::format_branch_time(core.store(), stamp, style, core.current_locale());
}

bool has_permission(Core& core, std::string resource, std::string action) {
  return velto::has_permission(core, resource, action);
}

bool is_rtl(Core& core) { return core.is_rtl(); }

std::string locale(Core& core) { return core.current_locale(); }

// The only call here that makes a Core. It comes back shared, or as a failure when it could not be
// made; the other calls take an existing one.
Result<std::shared_ptr<Core>> new_bridge(VeltoConfig config) { return core_new(std::move(config)); }

std::uint32_t pin_wait_seconds(Core& core) { return velto::pin_wait_seconds(core); }

std::optional<session::SessionSnapshot> restore_session_cached(Core& core) {
  return velto::restore_session_cached(core);
}

// Affects later calls that read the current locale; text already handed out keeps its old
// language.
void set_locale(Core& core, std::string locale) { velto::switch_locale(core, std::move(locale)); }

std::string tr(Core& core, std::string key) { return core.tr(key); }

Result<::velto::api::ApprovalView> approve(Core& core, std::string pin, std::string capability, std::optional<std::int64_t> amount_minor,
                                  std::optional<std::int64_t> age_minutes, std::optional<bool> own) {
  // The pin is judged together with the capability and the optional amount, age and ownership, so
  // the approval is asked for one concrete act and not for the manager in general.
  return session::approve_capability(core.session(), core.store(), core.current_locale(), pin, capability, amount_minor,
                                     age_minutes, own);
}

bool can_apply_deals(Core& core) { return cart::may_apply_deals(cart_env(core)); }

session::ActDecisionView decide(Core& core, std::string capability, std::optional<std::int64_t> amount_minor,
                                std::optional<std::int64_t> age_minutes, std::optional<bool> own) {
  // Takes the same act details as approve but no pin, and answers with a decision view where can
  // gives only yes or no.
  return session::decide_named_capability(core.session(), core.current_locale(), capability, amount_minor, age_minutes,
                                          own);
}

bool signed_in_before(Core& core) { return session::device_config_view(core.store()).signed_in_before; }

::velto::bridge::Bytes cash_drawer_kick(Core&, ::velto::api::PrinterBrand brand) {
  // Same mapping as for receipts: star stays star, any other brand gets the epson bytes. No Core
  // is needed, since this only builds the bytes; sending them is a separate call.
  std::string bytes = print::drawer_kick_bytes(brand == ::velto::api::PrinterBrand::star ? print::PrinterBrand::star
                                                                                 : print::PrinterBrand::epson);
  return ::velto::bridge::Bytes(bytes.begin(), bytes.end());
}

namespace {
// A printer's address as the device settings hold it: a host name of ASCII letters, digits, "-"
// and "." or an IP literal (IPv6 with ":"), at most 253 characters. Anything else is refused here,
// before the resolver is asked about it.
bool is_printer_host(std::string_view host) {
  // An empty host has no characters for the loop to refuse, so it is turned away here, along with
  // a text of 254 characters or more.
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    // The ranges are spelled out because the C library's letter tests depend on the process locale
    // and are undefined for negative chars. Bytes outside ASCII match no range, so an accented
    // letter is refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == ':';
    // One bad character refuses the whole host: "printer-1.local" passes, while "printer 1" stops
    // at the space.
    if (!ok) return false;
  }
  return true;
}
}  // namespace

// Raw TCP to the printer; the printer's host and port come from the device settings.
Result<void> send_to_printer(Core&, std::string host, std::uint16_t port, ::velto::bridge::Bytes bytes) {
  // The host is judged before the port, so when both are bad the caller hears about the host.
  // Neither failure opens a connection.
  if (!is_printer_host(host)) return fail(VeltoError::validation("host", "not a printer address"));
  // The type already caps the port at 65535, which leaves zero as the only value to refuse.
  if (port == 0) return fail(VeltoError::validation("port", "not a printer port"));
  // Sends to the host and port given as arguments; the stored settings are not read here, so the
  // caller must pass the ones it wants.
  return net::send_to_network_printer(host, port, std::string(bytes.begin(), bytes.end()));
}

Result<void> clear_device_config(Core& core) { return session::clear_device_config(core.store()); }

std::optional<session::SessionSnapshot> current_session(Core& core) { return core.session_snapshot(); }

std::string format_elapsed_since(Core& core, std::string since) {
  // Counts up to the core's skew-corrected time and not the device's raw clock, so a wrong device
  // clock does not by itself shift the elapsed time.
  return print::format_elapsed_since(since, core.now_with_clock_skew(), core.current_locale());
}

// Answers from the sign-in state alone; grants are not inspected separately.
bool is_authz_loaded(Core& core) { return core.is_signed_in(); }

Result<void> logout(Core& core, bool discard_outbox) { return velto::logout(core, discard_outbox); }

std::optional<std::string> org_logo_local_path(Core& core) { return menu::org_logo_local_path(core.store(), core.images_dir()); }

session::ReconfigureReadinessView reconfigure_readiness(Core& core) { return reconfigure_readiness_report(core); }

std::optional<session::SessionSnapshot> restore_session(Core& core, ::velto::bridge::Bytes blob) {
  // The view points into the blob without copying it, so it is good only until this call returns.
  // Its explicit size keeps zero bytes inside the blob from ending it early.
  return velto::restore_session(core, std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

Result<void> set_device_branch(Core& core, std::string branch_id, std::optional<std::string> branch_name) {
  return session::device_config_set_branch(core.store(), std::move(branch_id), std::move(branch_name));
}

void set_device_code(Core& core, std::string code) { velto::set_device_code(core, code); }

Result<void> set_device_lan_hub(Core& core, std::optional<std::string> hub) {
  // The argument is moved away here, so from now on the stored value in the result is the one to
  // use.
  auto set = session::set_device_lan_hub(core.store(), std::move(hub));
  // A hub that could not be stored stops here, so the LAN never follows a hub the settings do not
  // hold.
  if (!set) return fail(set.error());
  // Hands over the value the settings returned, not the text as typed, which keeps the running LAN
  // and the stored setting in step.
  velto::lan_set_typed_hub(core, *set);
  return {};
}

Result<void> set_device_printer(Core& core, std::optional<std::string> host, std::optional<std::uint16_t> port,
                                std::optional<std::string> brand) {
  // Host, port and brand go in one call, each of which may be absent; the Bluetooth printer, paper
  // and transport are set by calls of their own.
  return session::set_device_printer(core.store(), std::move(host), port, std::move(brand));
}

Result<void> set_device_printer_bt(Core& core, std::optional<std::string> address, std::optional<std::string> name) {
  return session::set_device_printer_bt(core.store(), std::move(address), std::move(name));
}

Result<void> set_device_printer_paper(Core& core, std::optional<std::uint32_t> dots) {
  return session::set_device_printer_paper(core.store(), dots);
}

Result<void> set_device_printer_transport(Core& core, std::string transport) {
  return session::set_device_printer_transport(core.store(), transport);
}

Result<void> set_device_receipt_get_velto(Core& core, bool show) {
  return session::set_device_receipt_get_velto(core.store(), show);
}

Result<void> set_device_receipt_stub(Core& core, bool show) { return session::set_device_receipt_stub(core.store(), show); }

Result<void> set_device_scan_camera(Core& core, std::optional<std::string> camera) {
  // The settings call gets a string either way: an absent camera becomes the fallback text here.
  return session::set_device_scan_camera(core.store(), camera.value_or(""));
}

Result<void> set_device_station(Core& core, std::optional<std::string> station_id) {
  return session::set_device_station(core.store(), station_id.value_or(""));
}

Result<void> start_reconfigure(Core& core) { return velto::start_reconfigure(core); }

Result<session::SessionSnapshot> unlock_offline(Core& core, std::string name, std::string pin, std::string branch_id) {
  return velto::unlock_offline(core, name, pin, branch_id);
}

std::string core_version() { return std::string(session::core_version_text()); }

// The version of the call surface: bumped when a function changes its arguments or result.
std::uint32_t ffi_surface_version() { return 6; }

std::string hello(std::string name) {
  // The version is made a string first because a literal cannot be joined to a string view with a
  // plus. The name goes in exactly as given.
  return "Velto core v" + std::string(session::core_version_text()) + " says hello, " + name;
}

Result<session::BranchView> activate_device(Core& core, std::string code) { return velto::activate_device(core, code); }

// A plain yes or no for the capability by name; where an amount, an age or ownership matters,
// decide takes them into account.
bool can(Core& core, std::string capability) { return session::core_can(core.session(), capability); }

std::vector<std::string> capabilities(Core& core) { return session::session_capabilities(core.session()); }

Result<std::vector<session::BranchView>> list_branches(Core& core) { return velto::list_branches(core); }

Result<session::SessionSnapshot> login(Core& core, net::LoginRequest request) { return velto::login(core, request); }

session::ReconfigureReadinessView reconfigure_push_now(Core& core) { return velto::reconfigure_push_now(core); }

Result<session::SessionSnapshot> sign_in(Core& core, net::LoginRequest request) { return velto::sign_in(core, request); }

}  // namespace velto::bridge::api
