/*
 * Works out what one leg of a split bill should hold once the others are counted. Both public
 * functions end in what_is_left: one picks the leg itself, the other is given its method.
 */
#include "core/checkout/split_fill.h"

#include <algorithm>

#include "base/wide_int.h"

namespace velto::checkout {

namespace {

i128 positive_sum(std::span<const CheckoutSplit> legs) {
  i128 sum = 0;
  for (const CheckoutSplit& leg : legs) sum += std::max<std::int64_t>(leg.amount, 0);
  return sum;
}

std::int64_t own_share(std::span<const CheckoutSplit> legs, std::string_view method) {
  // Only the first match is added back, so a second leg of the same method still counts against
  // the due.
  const auto leg = std::ranges::find(legs, method, &CheckoutSplit::method);
  return leg == legs.end() ? 0 : std::max<std::int64_t>(leg->amount, 0);
}

// due - positive sum + own share, held to 0..INT64_MAX.
std::int64_t what_is_left(std::int64_t due, std::span<const CheckoutSplit> legs, std::string_view method) {
  // Clamping waits until the end. With due INT64_MAX and legs 1 and INT64_MAX, a sum cut to 64
  // bits early would lose the 1.
  const i128 left = i128{due} - positive_sum(legs) + own_share(legs, method);
  return left < 0 ? 0 : saturate_i64(left);
}

}  // namespace

std::optional<CheckoutSplit> split_auto_fill_amounts(std::int64_t due, std::span<const CheckoutSplit> legs,
                                                     std::span<const std::string> touched,
                                                     std::string_view edited) {
  const auto is_candidate = [&](const CheckoutSplit& leg) {
    return leg.method != edited && (touched.empty() || std::ranges::find(touched, leg.method) == touched.end());
  };
  const auto first = std::ranges::find_if(legs, is_candidate);
  if (first == legs.end()) return std::nullopt;
  // first + 1 is valid here because first is known not to be the end.
  if (std::any_of(first + 1, legs.end(), is_candidate)) return std::nullopt;
  return CheckoutSplit{first->method, what_is_left(due, legs, first->method)};
}

std::int64_t split_rest_here_amount(std::int64_t due, std::span<const CheckoutSplit> legs, std::string_view method) {
  if (legs.empty()) return std::max<std::int64_t>(due, 0);
  return what_is_left(due, legs, method);
}

}  // namespace velto::checkout
