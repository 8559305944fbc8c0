// The terminal's device settings as the settings screen shows them, their reset, and the LAN hub
// setting split into host and port.
//
// device_config_view: the stored config (device_config_load) with the two receipt flags turned
// positive (shown when not hidden) and `configured` set when a branch id is stored and no
// reconfiguration is under way; read from a store, `signed_in_before` when someone has signed in
// here since the terminal was set up (session_blob.h's kSignedInBeforeKey "1", which every session
// put in force or restored writes and a reconfiguration wipes; "0" once device_config_set_branch
// binds the terminal to a branch it did not have, as the manager's e-mail set-up ends; on a store
// without it, the staff list an online sign-in stored, offline_pin.h). clear_device_config stores a config with nothing set and every flag
// false; a failed write is the store's error.
//
// parse_lan_hub_address: at the last colon the text splits into host and port; the port is an
// optional "+" and decimal digits up to 65535. No colon, or a port text that is empty, a lone sign,
// holds anything else or overflows: the port is kLanHubDefaultPort (the host is still the text
// before the colon). An IPv6 address takes its port in brackets, "[fe80::1]:9000" (or none,
// "[fe80::1]"); a text with more than one colon and no brackets is a bare IPv6 host on the default
// port: split at its last colon, "fe80::1" would have been host "fe80:" on port 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/session/device_config.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::session {

// DeviceConfigView, fields in their bridge order: the stored config's settings
// (VELTO_DEVICE_SETTINGS), then the receipt flags turned positive, whether the terminal is bound and
// whether anyone has signed in on it.
struct DeviceConfigView {
  VELTO_DEVICE_SETTINGS(VELTO_DEVICE_SETTING_MEMBER)
  bool show_receipt_stub = true;
  bool show_receipt_get_velto = true;
  bool configured = false;
  bool signed_in_before = false;

  bool operator==(const DeviceConfigView&) const = default;
};

DeviceConfigView device_config_view(const DeviceConfig& config);
DeviceConfigView device_config_view(store::Store& store);

Result<void> clear_device_config(store::Store& store);


// The top-level screen, as the bridge passes it (its index).
enum class AppRoute : std::int32_t { deviceSetup = 0, login = 1, openTill = 2, order = 3, waiterTickets = 4 };

// The route, first that holds: no branch bound, or a reconfiguration under way: deviceSetup;
// nobody signed in: login; by session_pos_role: "kitchen" deviceSetup, "waiter" waiterTickets;
// a teller: order when `own_till_open` (the teller's own till on this terminal is open), else
// openTill.
AppRoute route_decision(const DeviceConfig& config, const std::optional<SessionState>& session, bool own_till_open);
// Whether the route turns on the teller's own till: the caller looks the till up only then.
bool route_asks_own_till(const DeviceConfig& config, const std::optional<SessionState>& session);

inline constexpr std::uint16_t kLanHubDefaultPort = 47600;

struct LanHubAddress {
  std::string host;
  std::uint16_t port = kLanHubDefaultPort;

  bool operator==(const LanHubAddress&) const = default;
};

LanHubAddress parse_lan_hub_address(std::string_view setting);

// The setters of the settings screens. Each loads the whole record, changes its fields and saves
// it whole, under one mutex of this process held across the three steps, so two setters at once
// never start from the same stored record and lose each other's change. A failed save is the
// setter's error and leaves the stored record as it was. Arguments are never refused:
//   branch:    branch_id := id, branch_name := name (both unchanged), reconfiguring := false;
//   lan_hub:   the text unchanged when it holds a non-white-space character, else absent;
//   printer:   host and brand absent when absent or empty, port unchanged; transport untouched;
//   printer_bt: address and name absent when absent or empty;
//   paper:     the dots when 64 or more, else absent;
//   transport: "bluetooth" for exactly that word, else "lan";
//   receipt get-velto / stub: hidden := not shown;
//   camera:    "front" or "back" exactly, else absent;
//   station:   the id, absent when empty.
// set_device_lan_hub gives the address to hand a running LAN (parse_lan_hub_address of the
// trimmed text), none when the hub was cleared; the caller tells the LAN.
Result<void> device_config_set_branch(store::Store& store, std::string branch_id,
                                      std::optional<std::string> branch_name);
// The enrolment's binding: the branch as device_config_set_branch sets it and, when given, the
// device credential (kv "device:credential"), written in one store transaction under the same
// mutex: both are stored or neither.
Result<void> device_config_bind_enrolment(store::Store& store, std::optional<std::string> credential,
                                          std::string branch_id, std::optional<std::string> branch_name);
// The device credential the enrolment kept (kv "device:credential"); none when empty or unread.
// It goes beside a manager's approval the terminal sends (X-Velto-Device-Token): the service
// honours an approval only from a terminal it enrolled, where the manager's PIN was checked.
std::optional<std::string> device_credential(store::Store& store);
Result<std::optional<LanHubAddress>> set_device_lan_hub(store::Store& store, std::optional<std::string> hub);
Result<void> set_device_printer(store::Store& store, std::optional<std::string> host,
                                std::optional<std::uint16_t> port, std::optional<std::string> brand);
Result<void> set_device_printer_bt(store::Store& store, std::optional<std::string> address,
                                   std::optional<std::string> name);
Result<void> set_device_printer_paper(store::Store& store, std::optional<std::uint32_t> dots);
Result<void> set_device_printer_transport(store::Store& store, std::string_view transport);
Result<void> set_device_receipt_get_velto(store::Store& store, bool show);
Result<void> set_device_receipt_stub(store::Store& store, bool show);
Result<void> set_device_scan_camera(store::Store& store, std::string_view camera);
Result<void> set_device_station(store::Store& store, std::string station_id);

}  // namespace velto::session
