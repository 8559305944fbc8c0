/*
 * Loads and saves the whole DeviceConfig as one JSON entry, and derives the config that a
 * reconfiguration starts from.
 */
#include "core/session/device_config.h"

#include "core/store/store.h"

namespace velto::session {

DeviceConfig device_config_load(store::Store& store) {
  auto text = store.kv_get("device_config");
  // Two layers: the read itself may fail, or succeed and find no entry.
  if (!text || !*text) return {};
  auto config = json::from_json<DeviceConfig>(**text);
  return config ? std::move(*config) : DeviceConfig{};
}

Result<void> device_config_save(store::Store& store, const DeviceConfig& config) {
  return store.kv_set("device_config", json::to_json(config));
}

DeviceConfig device_config_kept_on_reconfigure(const DeviceConfig& config) {
  // Starts from the defaults, so a member not copied below is reset, reconfiguring included; a new
  // setting survives just if it is added here.
  DeviceConfig kept;
  kept.printer_host = config.printer_host;
  kept.printer_port = config.printer_port;
  kept.printer_brand = config.printer_brand;
  kept.printer_transport = config.printer_transport;
  kept.printer_bt_address = config.printer_bt_address;
  kept.printer_bt_name = config.printer_bt_name;
  kept.printer_paper_dots = config.printer_paper_dots;
  kept.scan_camera = config.scan_camera;
  kept.hide_receipt_stub = config.hide_receipt_stub;
  kept.hide_receipt_get_velto = config.hide_receipt_get_velto;
  return kept;
}

}  // namespace velto::session
