// The payment methods group of the cloud API: a payment method of the organisation
// (`OrgPaymentMethod`), the elements of GET /payment-methods.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// OrgPaymentMethod: eleven fields in key order, all required but `label_translations`, which is
// none when absent or null (no translations), else held as received, and written null when none.
struct OrgPaymentMethod {
  std::string color;
  DateTime created_at;
  std::string icon;
  Uuid id;
  bool is_active = false;
  bool is_cash = false;
  std::optional<json::Value> label_translations;
  std::string name;
  Uuid org_id;
  DateTime updated_at;
  bool visible_in_integrations = false;

  static constexpr std::string_view json_name = "OrgPaymentMethod";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrgPaymentMethod;
    return std::make_tuple(VELTO_FIELD(color), VELTO_FIELD(created_at), VELTO_FIELD(icon), VELTO_FIELD(id),
                           VELTO_FIELD(is_active), VELTO_FIELD(is_cash),
                           VELTO_FIELD(label_translations).emit(json::Emit::null_when_none), VELTO_FIELD(name),
                           VELTO_FIELD(org_id), VELTO_FIELD(updated_at), VELTO_FIELD(visible_in_integrations));
  }
  bool operator==(const OrgPaymentMethod&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::OrgPaymentMethod);
