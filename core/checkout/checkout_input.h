// What the cashier hands the checkout when a sale is charged (the bridge call `checkout`): the
// payment method, tendered cash, tip, split legs, loyalty redemptions and the sale's flags.
//
// Minimal version: the records only, with the fields of their bridge order; the order builder that
// reads them arrives with the checkout. Money is signed 64-bit minor units; ids are text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/loyalty/checkout_redemption.h"

namespace velto::checkout {

struct CheckoutInput {
  std::string payment_method_id;
  std::int64_t tendered_minor = 0;
  std::int64_t tip_minor = 0;
  std::optional<std::string> tip_method_id;
  std::optional<std::string> customer_name;
  std::optional<std::string> note;
  std::vector<std::pair<std::string, std::int64_t>> splits;  // (payment method id, amount), as entered
  std::optional<std::string> loyalty_member_id;
  std::vector<loyalty::CheckoutRedemption> redemptions;
  bool dine_in = false;
  std::optional<std::string> customer_id;

  bool operator==(const CheckoutInput&) const = default;
};

}  // namespace velto::checkout
