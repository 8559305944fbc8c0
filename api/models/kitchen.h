// The kitchen group of the cloud API: the reply of the two routing-mode requests on
// /kitchen/routing-mode (`RoutingModeResponse`) and a branch's kitchen stations
// (`KitchenStation`, GET /kitchen/stations).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/printer_brand.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// RoutingModeResponse: the routing mode in force (`effective`, required) and, when the reply
// carries it, the mode as set (`mode`: absent, null and a missing second array value all give
// none). Both are the service's words, not checked here. Read a whole body with json::from_json.
struct RoutingModeResponse {
  std::string effective;
  std::optional<std::string> mode;

  static constexpr std::string_view json_name = "RoutingModeResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = RoutingModeResponse;
    return std::make_tuple(VELTO_FIELD(effective), VELTO_FIELD(mode, Presence::defaulted).emit(Emit::when_set));
  }
  bool operator==(const RoutingModeResponse&) const = default;
};

// RoutingModeRequest: the body of PUT /kitchen/routing-mode: the branch (lower-case hyphenated
// UUID text) and the mode asked for, written null when none ({"branch_id":"…","mode":null}).
struct RoutingModeRequest {
  std::string branch_id;
  std::optional<std::string> mode;

  static constexpr std::string_view json_name = "RoutingModeRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RoutingModeRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(mode).emit(json::Emit::null_when_none));
  }
  bool operator==(const RoutingModeRequest&) const = default;
};

// KitchenStation: one kitchen station of a branch, an element of GET /kitchen/stations. Thirteen
// fields in key order; `name_translations` must be given (null allowed, held as received); the
// three printer fields keep absent, null and a value apart and are written back only when given.
// `printer_brand` is "star" or "epson", case included; 32-bit whole numbers only.
struct KitchenStation {
  Uuid branch_id;
  DateTime created_at;
  Uuid id;
  bool is_active = false;
  bool is_default = false;
  std::string name;
  json::Value name_translations;
  Uuid org_id;
  json::Maybe<PrinterBrand> printer_brand;
  json::Maybe<std::string> printer_ip;
  json::Maybe<std::int32_t> printer_port;
  std::int32_t sort_order = 0;
  DateTime updated_at;

  static constexpr std::string_view json_name = "KitchenStation";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KitchenStation;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(created_at), VELTO_FIELD(id), VELTO_FIELD(is_active),
                           VELTO_FIELD(is_default), VELTO_FIELD(name), VELTO_FIELD(name_translations),
                           VELTO_FIELD(org_id), VELTO_FIELD(printer_brand), VELTO_FIELD(printer_ip),
                           VELTO_FIELD(printer_port), VELTO_FIELD(sort_order), VELTO_FIELD(updated_at));
  }
  bool operator==(const KitchenStation&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::RoutingModeResponse);
VELTO_JSON_EXTERN_CODEC(velto::api::RoutingModeRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::KitchenStation);
