// The branches group of the cloud API: a branch of an organisation (`Branch`), the reply of
// GET /branches/{id} and, as a list, of GET /branches, with its `BranchKind` words.
//
// Reading follows the field tables (see tills.h for the shared rules). json::Maybe keeps absent,
// null and a value apart: the branch refresh deletes a stored receipt footer on null but leaves
// it alone when the key is absent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/printer_brand.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// A selling branch or a warehouse; also the words of the `kind` query key of the branch list.
enum class BranchKind : std::uint8_t { branch, warehouse };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::BranchKind> {
  static constexpr std::array<std::string_view, 2> words{"branch", "warehouse"};
};

namespace velto::api {

// Branch: 26 fields in key order. Nine are required; the last (`updated_at`) among them, so an
// array form needs all 26 values (an empty one names 2, `created_at`). `old_bill_hours` and
// `standard_float` are unsigned 32-bit (4294967296, -1 and 2.5 fail); `geo_radius_meters` and
// `printer_port` signed 32-bit; the rates and coordinates doubles as read.
struct Branch {
  json::Maybe<std::string> address;
  json::Maybe<std::string> code;
  DateTime created_at;
  json::Maybe<std::int32_t> geo_radius_meters;
  Uuid id;
  bool is_active = false;
  BranchKind kind = BranchKind::branch;
  json::Maybe<double> latitude;
  json::Maybe<double> longitude;
  std::string name;
  std::uint32_t old_bill_hours = 0;
  Uuid org_id;
  json::Maybe<std::string> org_logo_url;
  json::Maybe<std::string> org_receipt_footer;
  json::Maybe<std::string> phone;
  json::Maybe<PrinterBrand> printer_brand;
  json::Maybe<std::string> printer_ip;
  json::Maybe<std::int32_t> printer_port;
  json::Maybe<bool> require_table_for_orders;
  json::Maybe<double> service_charge_rate;
  json::Maybe<bool> service_charge_taxable;
  json::Maybe<std::uint32_t> standard_float;
  json::Maybe<bool> tax_inclusive;
  json::Maybe<double> tax_rate;
  std::string timezone;
  DateTime updated_at;

  static constexpr std::string_view json_name = "Branch";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Branch;
    return std::make_tuple(
        VELTO_FIELD(address), VELTO_FIELD(code), VELTO_FIELD(created_at), VELTO_FIELD(geo_radius_meters),
        VELTO_FIELD(id), VELTO_FIELD(is_active), VELTO_FIELD(kind), VELTO_FIELD(latitude), VELTO_FIELD(longitude),
        VELTO_FIELD(name), VELTO_FIELD(old_bill_hours), VELTO_FIELD(org_id), VELTO_FIELD(org_logo_url),
        VELTO_FIELD(org_receipt_footer), VELTO_FIELD(phone), VELTO_FIELD(printer_brand), VELTO_FIELD(printer_ip),
        VELTO_FIELD(printer_port), VELTO_FIELD(require_table_for_orders), VELTO_FIELD(service_charge_rate),
        VELTO_FIELD(service_charge_taxable), VELTO_FIELD(standard_float), VELTO_FIELD(tax_inclusive),
        VELTO_FIELD(tax_rate), VELTO_FIELD(timezone), VELTO_FIELD(updated_at));
  }
  bool operator==(const Branch&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::Branch);
