// DeviceConfig: the terminal's own settings (kv "device_config", JSON).
//
// device_config_save writes it whole: one compact object with the fifteen keys in declaration
// order, an absent value as null. device_config_load never fails: a missing entry, a failed read,
// text that is not one JSON object of this form (a key twice, a value of the wrong kind or range,
// trailing characters) all give the defaults (every optional member absent, every flag false);
// unknown keys are skipped. device_config_kept_on_reconfigure keeps what survives a reconfiguration: the
// printer, the scan camera and the receipt options; the branch, station and LAN hub go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

// The thirteen settings the stored config and the settings screen's view (device_settings.h)
// share, in their order in both, as X(type, member): declared here once, so the two records
// cannot drift apart. The stored config and the bridge each bind flat members (what is stored and
// sent keeps its bytes); they differ only in the receipt flags, stored hidden and shown positive.
#define VELTO_DEVICE_SETTINGS(X)                   \
  X(std::optional<std::string>, branch_id)         \
  X(std::optional<std::string>, branch_name)       \
  X(std::optional<std::string>, station_id)        \
  X(std::optional<std::string>, printer_host)      \
  X(std::optional<std::uint16_t>, printer_port)    \
  X(std::optional<std::string>, printer_brand)     \
  X(std::optional<std::string>, printer_transport) \
  X(std::optional<std::string>, printer_bt_address) \
  X(std::optional<std::string>, printer_bt_name)   \
  X(std::optional<std::uint32_t>, printer_paper_dots) \
  X(bool, reconfiguring)                           \
  X(std::optional<std::string>, lan_hub)           \
  X(std::optional<std::string>, scan_camera)
// One member of the list, value-initialised (absent, false).
#define VELTO_DEVICE_SETTING_MEMBER(type, member) type member{};

struct DeviceConfig {
  VELTO_DEVICE_SETTINGS(VELTO_DEVICE_SETTING_MEMBER)
  bool hide_receipt_stub = false;
  bool hide_receipt_get_velto = false;

  bool operator==(const DeviceConfig&) const = default;

  static constexpr std::string_view json_name = "DeviceConfig";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = DeviceConfig;
    using json::Presence;
    // Every key is written every time, an absent value as null.
    constexpr auto n = json::Emit::null_when_none;
    return std::make_tuple(
        VELTO_FIELD(branch_id).emit(n), VELTO_FIELD(branch_name).emit(n), VELTO_FIELD(station_id).emit(n),
        VELTO_FIELD(printer_host).emit(n), VELTO_FIELD(printer_port).emit(n), VELTO_FIELD(printer_brand).emit(n),
        VELTO_FIELD(printer_transport).emit(n), VELTO_FIELD(printer_bt_address).emit(n),
        VELTO_FIELD(printer_bt_name).emit(n), VELTO_FIELD(printer_paper_dots).emit(n),
        VELTO_FIELD(reconfiguring, Presence::defaulted), VELTO_FIELD(lan_hub).emit(n), VELTO_FIELD(scan_camera).emit(n),
        VELTO_FIELD(hide_receipt_stub, Presence::defaulted), VELTO_FIELD(hide_receipt_get_velto, Presence::defaulted));
  }
};

DeviceConfig device_config_load(store::Store& store);
// Replaces the stored config; a failed write is the store's error.
Result<void> device_config_save(store::Store& store, const DeviceConfig& config);
DeviceConfig device_config_kept_on_reconfigure(const DeviceConfig& config);

}  // namespace velto::session
