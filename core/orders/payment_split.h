// PaymentSplitInput: one leg of a split payment as the create-order and settle requests carry
// it under "payment_splits".
//
// A leg reads from an object (unknown keys skipped) or from an array [amount, method,
// reference?]; `amount` is a 32-bit integer, `method` text, `reference` absent, null or text.
// The list is three-state as a whole: absent (the request has no key), null, or a list in
// array order. Reading is all or nothing; writing cannot fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"

namespace velto::orders {

struct PaymentSplitInput {
  std::int32_t amount = 0;
  std::string method;
  json::Maybe<std::string> reference;

  static constexpr std::string_view json_name = "PaymentSplitInput";
  static constexpr auto json_fields() {
    using R = PaymentSplitInput;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(method), VELTO_FIELD(reference));
  }
  bool operator==(const PaymentSplitInput&) const = default;
};

// The member `payment_splits` of a request: absent, null, or the legs in order.
using PaymentSplits = json::Maybe<std::vector<PaymentSplitInput>>;

// Reads the value given for `payment_splits`: null gives the null state, an array the legs.
// Any other value fails expecting "a sequence"; an element that is neither object nor array
// is an invalid type naming the record. The caller sets the absent state itself.
json::JsonResult<PaymentSplits> read_payment_splits(const json::Value& value);

// Null for the null (and absent) state, else an array of {"amount","method","reference"?}
// objects in list order.
json::Value payment_splits_to_value(const PaymentSplits& splits);

}  // namespace velto::orders
