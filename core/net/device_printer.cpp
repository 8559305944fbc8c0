/*
 * Picks the printer address out of the terminal's stored settings and sends the bytes there; the
 * address is settled first, so a missing host fails before anything is sent.
 */
#include "core/net/device_printer.h"

#include <utility>

namespace velto::net {

Result<PrinterAddress> device_printer_address(const session::DeviceConfig& config) {
  if (!config.printer_host || config.printer_host->empty()) {
    return fail(VeltoError::validation("printer", "no printer configured for this device"));
  }
  const std::uint16_t port = config.printer_port.value_or(0);
  return PrinterAddress{*config.printer_host, port == 0 ? kRawPrintPort : port};
}

Result<void> print_to_device_printer(store::Store& store, std::string bytes, const PrinterLimits& limits) {
  // Loaded on each call and not kept, so no address is carried over between prints.
  auto address = device_printer_address(session::device_config_load(store));
  if (!address) return fail(address.error());
  return send_to_network_printer(address->host, address->port, std::move(bytes), limits);
}

}  // namespace velto::net
