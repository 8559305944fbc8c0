// The terminal's device settings as the settings screen shows them, their reset, and the LAN hub
// setting split into host and port.
//
// device_config_view: the stored config (device_config_load) with the two receipt flags turned
// positive (shown when not hidden) and `configured` set when a branch id is stored and no
// reconfiguration is under way. clear_device_config stores a config with nothing set and every flag
// false; a failed write is the store's error.
//
// parse_lan_hub_address: at the last colon the text splits into host and port; the port is an
// optional "+" and decimal digits up to 65535. No colon, or a port text that is empty, a lone sign,
// holds anything else or overflows: the port is kLanHubDefaultPort (the host is still the text
// before the colon). "fe80::1:9000" is host "fe80::1", port 9000.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/session/device_config.h"
#include "core/store/store.h"

namespace velto::session {

// DeviceConfigView, fields in their bridge order.
struct DeviceConfigView {
  std::optional<std::string> branch_id;
  std::optional<std::string> branch_name;
  std::optional<std::string> station_id;
  std::optional<std::string> printer_host;
  std::optional<std::uint16_t> printer_port;
  std::optional<std::string> printer_brand;
  std::optional<std::string> printer_transport;
  std::optional<std::string> printer_bt_address;
  std::optional<std::string> printer_bt_name;
  std::optional<std::uint32_t> printer_paper_dots;
  bool reconfiguring = false;
  std::optional<std::string> lan_hub;
  std::optional<std::string> scan_camera;
  bool show_receipt_stub = true;
  bool show_receipt_get_velto = true;
  bool configured = false;

  bool operator==(const DeviceConfigView&) const = default;
};

DeviceConfigView device_config_view(const DeviceConfig& config);
DeviceConfigView device_config_view(store::Store& store);

Result<void> clear_device_config(store::Store& store);

inline constexpr std::uint16_t kLanHubDefaultPort = 47600;

struct LanHubAddress {
  std::string host;
  std::uint16_t port = kLanHubDefaultPort;

  bool operator==(const LanHubAddress&) const = default;
};

LanHubAddress parse_lan_hub_address(std::string_view setting);

}  // namespace velto::session
