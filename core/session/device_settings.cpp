/*
 * Reads and changes a terminal's stored settings, picks the top-level screen from them and splits
 * the LAN hub text into host and port. The single-record changes go through change_device_config,
 * which loads the record, applies one change and saves it while holding a process-wide mutex.
 * device_config_bind_enrolment takes that mutex itself, because it writes the credential together
 * with the record. The views read without the mutex, and the route works only on the values it is
 * handed.
 */
#include "core/session/device_settings.h"

#include <charconv>
#include <mutex>

#include "core/session/offline_pin.h"
#include "core/session/session_blob.h"
#include "core/session/session_can.h"
#include "rules/text.h"

namespace velto::session {

// Works from the record alone, so signed_in_before keeps its default false; the overload that
// takes a store fills it in.
DeviceConfigView device_config_view(const DeviceConfig& config) {
  DeviceConfigView view;
// The list macro that declares the view's members also drives this copy, so a setting added to the
// list reaches both. The type argument is not needed here.
#define VELTO_COPY_SETTING(type, member) view.member = config.member;
  VELTO_DEVICE_SETTINGS(VELTO_COPY_SETTING)
#undef VELTO_COPY_SETTING
  view.show_receipt_stub = !config.hide_receipt_stub;
  view.show_receipt_get_velto = !config.hide_receipt_get_velto;
  view.configured = config.branch_id.has_value() && !config.reconfiguring;
  return view;
}

DeviceConfigView device_config_view(store::Store& store) {
  DeviceConfigView view = device_config_view(device_config_load(store));
  const auto marked = store.kv_get(kSignedInBeforeKey);
  // The outer test is for a failed read, the inner one for a missing key; both fall through to the
  // staff list. A stored "0" returns false here, even when a staff list is present, as it is after
  // a manager's set-up.
  if (marked && marked->has_value()) {
    view.signed_in_before = **marked == "1";
    return view;
  }
  // A store from before the mark was kept still shows the staff list a sign-in stored.
  const auto bundle = store.kv_get(kOfflineBundleKey);
  view.signed_in_before = bundle && bundle->has_value() && !(*bundle)->empty();
  return view;
}

namespace {

// Load, change and save run as one step for every store of this process.
std::mutex& device_config_mutex() {
  // A function-local static is initialised once, on first use, even when threads race to it. The
  // mutex is not recursive: a change passed to change_device_config must not call another setter.
  static std::mutex m;
  return m;
}

// The change runs before this returns, so the callers' lambdas may capture their parameters by
// reference and move out of them.
template <class F>
Result<void> change_device_config(store::Store& store, F&& change) {
  std::lock_guard lock(device_config_mutex());
  DeviceConfig config = device_config_load(store);
  std::forward<F>(change)(config);
  return device_config_save(store, config);
}

std::optional<std::string> unless_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

Result<void> clear_device_config(store::Store& store) {
  return change_device_config(store, [](DeviceConfig& c) { c = DeviceConfig{}; });
}

Result<void> device_config_set_branch(store::Store& store, std::string branch_id,
                                      std::optional<std::string> branch_name) {
  // Carries the comparison out of the lambda, since the old branch id is gone once the record is
  // saved.
  bool newly_bound = false;
  auto changed = change_device_config(store, [&](DeviceConfig& c) {
    // Must come before the move below, which empties branch_id. An absent stored id also counts as
    // different, so a first binding sets the flag.
    newly_bound = c.branch_id != branch_id;
    c.branch_id = std::move(branch_id);
    c.branch_name = std::move(branch_name);
    c.reconfiguring = false;
  });
  // Returning here leaves the signed-in mark untouched when the branch was not saved.
  if (!changed) return changed;
  // A terminal bound to a branch now: the manager whose sign-in set it up leaves, and nobody has
  // signed in on it for its tellers yet (a failed write is dropped: the mark only words a welcome).
  if (newly_bound) (void)store.kv_set(kSignedInBeforeKey, "0");
  return changed;
}

std::optional<std::string> device_credential(store::Store& store) {
  auto credential = store.kv_get("device:credential");
  if (!credential || !*credential || (*credential)->empty()) return std::nullopt;
  return std::move(**credential);
}

Result<void> device_config_bind_enrolment(store::Store& store, std::optional<std::string> credential,
                                          std::string branch_id, std::optional<std::string> branch_name) {
  // Locks directly instead of calling change_device_config, which would save the record on its own
  // and would try to take this mutex a second time.
  std::lock_guard lock(device_config_mutex());
  DeviceConfig config = device_config_load(store);
  config.branch_id = std::move(branch_id);
  config.branch_name = std::move(branch_name);
  config.reconfiguring = false;
  std::vector<store::KvPair> pairs;
  // Without a credential no pair is added, so the batch writes only the record and does not touch
  // a credential stored earlier.
  if (credential) pairs.emplace_back("device:credential", std::move(*credential));
  pairs.emplace_back("device_config", json::to_json(config));
  return store.kv_set_batch(pairs);
}

Result<std::optional<LanHubAddress>> set_device_lan_hub(store::Store& store, std::optional<std::string> hub) {
  if (hub && rules::trim_white_space(*hub).empty()) hub.reset();
  std::optional<LanHubAddress> address;
  if (hub) address = parse_lan_hub_address(rules::trim_white_space(*hub));
  auto saved = change_device_config(store, [&](DeviceConfig& c) { c.lan_hub = std::move(hub); });
  if (!saved) return fail(std::move(saved.error()));
  return address;
}

Result<void> set_device_printer(store::Store& store, std::optional<std::string> host,
                                std::optional<std::uint16_t> port, std::optional<std::string> brand) {
  // All three fields are overwritten on each call, so an absent argument clears the earlier value.
  // The port does not follow the host: an empty host with port 9100 stores no host and port 9100.
  return change_device_config(store, [&](DeviceConfig& c) {
    c.printer_host = unless_empty(std::move(host));
    c.printer_port = port;
    c.printer_brand = unless_empty(std::move(brand));
  });
}

Result<void> set_device_printer_bt(store::Store& store, std::optional<std::string> address,
                                   std::optional<std::string> name) {
  return change_device_config(store, [&](DeviceConfig& c) {
    c.printer_bt_address = unless_empty(std::move(address));
    c.printer_bt_name = unless_empty(std::move(name));
  });
}

Result<void> set_device_printer_paper(store::Store& store, std::optional<std::uint32_t> dots) {
  return change_device_config(store, [&](DeviceConfig& c) {
    // 63 dots are stored as absent and 64 as 64; absent input clears the setting.
    c.printer_paper_dots = dots && *dots >= 64 ? dots : std::nullopt;
  });
}

Result<void> set_device_printer_transport(store::Store& store, std::string_view transport) {
  return change_device_config(
      store, [&](DeviceConfig& c) { c.printer_transport = transport == "bluetooth" ? "bluetooth" : "lan"; });
}

Result<void> set_device_receipt_get_velto(store::Store& store, bool show) {
  return change_device_config(store, [&](DeviceConfig& c) { c.hide_receipt_get_velto = !show; });
}

Result<void> set_device_receipt_stub(store::Store& store, bool show) {
  return change_device_config(store, [&](DeviceConfig& c) { c.hide_receipt_stub = !show; });
}

Result<void> set_device_scan_camera(store::Store& store, std::string_view camera) {
  return change_device_config(store, [&](DeviceConfig& c) {
    if (camera == "front" || camera == "back") c.scan_camera = std::string(camera);
    else c.scan_camera.reset();
  });
}

Result<void> set_device_station(store::Store& store, std::string station_id) {
  return change_device_config(store, [&](DeviceConfig& c) { c.station_id = unless_empty(std::move(station_id)); });
}

AppRoute route_decision(const DeviceConfig& config, const std::optional<SessionState>& session, bool own_till_open) {
  // Checked before the session, so a terminal under reconfiguration goes to set-up even while
  // someone is signed in.
  if (!config.branch_id || config.reconfiguring) return AppRoute::deviceSetup;
  if (!session) return AppRoute::login;
  const std::string_view role = session_pos_role(*session);
  if (role == "kitchen") return AppRoute::deviceSetup;
  if (role == "waiter") return AppRoute::waiterTickets;
  // Any role other than the two above is treated as a teller.
  return own_till_open ? AppRoute::order : AppRoute::openTill;
}

bool route_asks_own_till(const DeviceConfig& config, const std::optional<SessionState>& session) {
  // Only the teller's road ends in openTill without a till.
  return route_decision(config, session, false) == AppRoute::openTill;
}

namespace {

// The port text after a colon; the default port unless it is an optional "+" and digits up to 65535.
std::uint16_t hub_port(std::string_view port) {
  // Strips one sign only: "+9000" reads as 9000, while "++81" still starts with a sign and gives
  // the default port.
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  // from_chars on an unsigned type takes digits only: no sign, no space; overflow is refused.
  std::uint16_t value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses trailing text: "8 0" parses as 8 but stops at the space, so the default
  // port is used.
  return !port.empty() && ec == std::errc() && end == port.data() + port.size() ? value : kLanHubDefaultPort;
}

}  // namespace

LanHubAddress parse_lan_hub_address(std::string_view setting) {
  // An opening bracket with no closing one falls through to the colon rules, and the bracket stays
  // in the host. After a closing bracket, text that does not start with a colon is ignored and the
  // default port applies.
  if (setting.starts_with('[')) {
    if (const std::size_t close = setting.find(']'); close != std::string_view::npos) {
      const std::string_view rest = setting.substr(close + 1);
      return LanHubAddress{std::string(setting.substr(1, close - 1)),
                           rest.starts_with(':') ? hub_port(rest.substr(1)) : kLanHubDefaultPort};
    }
  }
  const std::size_t colon = setting.rfind(':');
  // The first and last colon differ only when there are several: in "fe80::1" they sit at 4 and 5,
  // so the whole text is the host.
  if (colon == std::string_view::npos || setting.find(':') != colon) {
    return LanHubAddress{std::string(setting), kLanHubDefaultPort};
  }
  return LanHubAddress{std::string(setting.substr(0, colon)), hub_port(setting.substr(colon + 1))};
}

}  // namespace velto::session
