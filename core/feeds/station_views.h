// A kitchen station as the kitchen display lists it and the chit printing reaches its printer
// (`KdsStationView`, in the bridge's field order), and the reading of a branch's station routes.
//
// kitchen_station_view copies the station (id lower-case hyphenated, the brand as the service's
// word "epson" or "star", absent without one); inactive stations are listed too, nothing is
// filtered. decode_station_routes reads api::StationRoutes from a parsed value; a reading error
// (json's message) builds nothing partial.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/models/kitchen.h"
#include "api/models/station_routes.h"
#include "base/error.h"
#include "base/json/json.h"

namespace velto::feeds {

struct KdsStationView {
  std::string id;
  std::string name;
  bool is_default = false;
  bool is_active = false;
  std::optional<std::string> printer_brand;
  std::optional<std::string> printer_ip;
  std::optional<std::int32_t> printer_port;

  bool operator==(const KdsStationView&) const = default;
};

KdsStationView kitchen_station_view(const api::KitchenStation& station);

Result<api::StationRoutes> decode_station_routes(const json::Value& value);

}  // namespace velto::feeds
