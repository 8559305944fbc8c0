// The terminal's own network printer, as its device settings name it.
//
// device_printer_address: the stored printer host when it is present and not empty, with the
// stored port, or 9100 (the raw printing port) when none is stored or it is 0; without a host,
// validation "printer" "no printer configured for this device". The printer transport setting is
// not read: a terminal set to Bluetooth that still holds a host prints there.
//
// print_to_device_printer sends bytes to that address with send_to_network_printer; without an
// address it sends nothing. Reads the settings once; writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "core/net/printer_send.h"
#include "core/session/device_config.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {

inline constexpr std::uint16_t kRawPrintPort = 9100;

struct PrinterAddress {
  std::string host;
  std::uint16_t port = kRawPrintPort;

  bool operator==(const PrinterAddress&) const = default;
};

Result<PrinterAddress> device_printer_address(const session::DeviceConfig& config);

Result<void> print_to_device_printer(store::Store& store, std::string bytes, const PrinterLimits& limits = {});

}  // namespace velto::net
