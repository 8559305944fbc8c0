// The arithmetic of a bill split over several payment legs, as the charge sheet fills them. Pure.
//
// Both use the positive sum of the legs (a negative amount counts 0) and a method's own share: the
// amount of the first leg with exactly that method (bytes compared), a negative one counting 0,
// and 0 when no leg has it. Sums run in 128 bits; results are in 0..INT64_MAX.
//
// split_auto_fill_amounts: the candidates are the legs whose method is not the edited leg's and,
// when the touched list is not empty, not in it. With exactly one candidate, that leg with
// due - positive sum + its own share (what the due leaves after every other leg), at least 0;
// with none or more than one, none.
//
// split_rest_here_amount: with no legs the amount due (at least 0); otherwise
// due - positive sum + the own share of the given method, at least 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velto::checkout {

// One leg of a split payment: the method (the UI's key of the leg) and its amount in minor units.
struct CheckoutSplit {
  std::string method;
  std::int64_t amount = 0;

  bool operator==(const CheckoutSplit&) const = default;
};

std::optional<CheckoutSplit> split_auto_fill_amounts(std::int64_t due, std::span<const CheckoutSplit> legs,
                                                     std::span<const std::string> touched,
                                                     std::string_view edited);

std::int64_t split_rest_here_amount(std::int64_t due, std::span<const CheckoutSplit> legs, std::string_view method);

}  // namespace velto::checkout
