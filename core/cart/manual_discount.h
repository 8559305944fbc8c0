// ManualDiscount: the manual discount on a cart's bill, as "cart:discount_manual" keeps it
// (a table's cart: followed by "@table:" and the table id).
//
//   {"kind":"manual_percent","amount_minor":null,"percent_bps":1500}
//
// Written with the three keys in this order, null for an absent number (json::to_json). Read from
// an object (unknown keys skipped, a key twice fails, "kind" required, a missing or null number
// none). The cart stores only an amount of at least 0 and a
// percentage within 0..10000 basis points; every kind other than "preset" is kept here, and the
// discount rules make an amount of "manual_amount" and a percentage of "manual_percent".
//
// The discount's approval ("cart:discount_approval") is an api::ApprovalView in its text form
// (json::from_json<api::ApprovalView> reads it; "" is none), and the applied deals ("cart:deals")
// a list of StoredApp (stored_app.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"

namespace velto::cart {

struct ManualDiscount {
  std::string kind;
  std::optional<std::int64_t> amount_minor;  // minor units off the bill
  std::optional<std::int64_t> percent_bps;   // 10000 = 100 %

  bool operator==(const ManualDiscount&) const = default;
  static constexpr std::string_view json_name = "ManualDiscount";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ManualDiscount;
    constexpr auto always = json::Emit::always;
    return std::make_tuple(VELTO_FIELD(kind), VELTO_FIELD(amount_minor).emit(always),
                           VELTO_FIELD(percent_bps).emit(always));
  }
};

}  // namespace velto::cart
