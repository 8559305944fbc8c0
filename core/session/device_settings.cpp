#include "core/session/device_settings.h"

#include <charconv>

namespace velto::session {

DeviceConfigView device_config_view(const DeviceConfig& config) {
  return DeviceConfigView{.branch_id = config.branch_id,
                          .branch_name = config.branch_name,
                          .station_id = config.station_id,
                          .printer_host = config.printer_host,
                          .printer_port = config.printer_port,
                          .printer_brand = config.printer_brand,
                          .printer_transport = config.printer_transport,
                          .printer_bt_address = config.printer_bt_address,
                          .printer_bt_name = config.printer_bt_name,
                          .printer_paper_dots = config.printer_paper_dots,
                          .reconfiguring = config.reconfiguring,
                          .lan_hub = config.lan_hub,
                          .scan_camera = config.scan_camera,
                          .show_receipt_stub = !config.hide_receipt_stub,
                          .show_receipt_get_velto = !config.hide_receipt_get_velto,
                          .configured = config.branch_id.has_value() && !config.reconfiguring};
}

DeviceConfigView device_config_view(store::Store& store) { return device_config_view(device_config_load(store)); }

Result<void> clear_device_config(store::Store& store) { return device_config_save(store, DeviceConfig{}); }

LanHubAddress parse_lan_hub_address(std::string_view setting) {
  const std::size_t colon = setting.rfind(':');
  if (colon == std::string_view::npos) return LanHubAddress{std::string(setting), kLanHubDefaultPort};
  LanHubAddress address{std::string(setting.substr(0, colon)), kLanHubDefaultPort};
  std::string_view port = setting.substr(colon + 1);
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  // from_chars on an unsigned type takes digits only: no sign, no space; overflow is refused.
  std::uint16_t value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (!port.empty() && ec == std::errc() && end == port.data() + port.size()) address.port = value;
  return address;
}

}  // namespace velto::session
