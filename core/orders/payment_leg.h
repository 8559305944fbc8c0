// PaymentLeg: one part of an order's payment as the cloud service records it.
//
// Three fields in key order (also the array form's positions): `amount` (32-bit minor units,
// required), `is_cash` (absent, null or a flag, kept apart), `method` (text, required). A leg
// reads from an object (unknown keys skipped, a repeated key fails before its value is read,
// `amount` reported missing before `method`) or from an array [amount, is_cash?, method]. A
// list is read whole or not at all; null is not a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"

namespace velto::orders {

struct PaymentLeg {
  std::int32_t amount = 0;
  json::Maybe<bool> is_cash;
  std::string method;

  static constexpr std::string_view json_name = "PaymentLeg";
  static constexpr auto json_fields() {
    using R = PaymentLeg;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(is_cash), VELTO_FIELD(method));
  }
  bool operator==(const PaymentLeg&) const = default;
};

// Reads a list of legs from reply text, the reader standing before the list's value; on success
// it stands just after the closing `]`. Errors carry the line and column where reading stopped.
json::JsonResult<std::vector<PaymentLeg>> decode_payment_leg_list(json::TextReader& reader);

// Reads a stored order detail's `payment_legs` from a parsed value (no positions in errors; a
// fourth value in an array form is "invalid length 4, expected fewer elements in array").
json::JsonResult<std::vector<PaymentLeg>> payment_legs_from_value(const json::Value& value);

// Whether a leg counts as cash: its own flag when it carries one; else the cash flag of the
// cached payment method that `method` names (pass it when the caller found one); else whether
// `method` is exactly "cash".
bool payment_leg_is_cash(const PaymentLeg& leg, std::optional<bool> cached_method_is_cash);

}  // namespace velto::orders
