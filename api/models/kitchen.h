// The kitchen group of the cloud API: the reply of the two routing-mode requests on
// /kitchen/routing-mode (`RoutingModeResponse`).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"

namespace velto::api {

// RoutingModeResponse: the routing mode in force (`effective`, required) and, when the reply
// carries it, the mode as set (`mode`: absent, null and a missing second array value all give
// none). Both are the service's words, not checked here. Read a whole body with json::from_json.
struct RoutingModeResponse {
  std::string effective;
  std::optional<std::string> mode;

  static constexpr std::string_view json_name = "RoutingModeResponse";
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = RoutingModeResponse;
    return std::make_tuple(VELTO_FIELD(effective), VELTO_FIELD(mode, Presence::defaulted).emit(Emit::when_set));
  }
  bool operator==(const RoutingModeResponse&) const = default;
};

}  // namespace velto::api
