#include "core/sync/cloud_relay.h"

namespace velto::sync {

std::string cloud_relay_key(std::string_view branch_id, std::string_view event_id) {
  return "cloud:" + std::string(branch_id) + ":" + std::string(event_id);
}

std::string cloud_relay_topic(std::string_view event_type) {
  const auto dot = event_type.find('.');
  if (dot == std::string_view::npos) return "orders";
  const std::string_view area = event_type.substr(0, dot);
  if (area == "booking") return "bookings";
  return std::string(area);
}

void CloudEventRelay::relay(std::string, std::string, std::string) {
  // Nothing to hand the message to until the LAN service exists (see the header).
}

}  // namespace velto::sync
