/*
 * Small conversions between what checkout holds and what an order request carries: payment splits,
 * reward picks and the number shown for an order. The list builders keep the order of their input,
 * so entries can be matched by position. The request splits can fail, on a catalog read, an
 * unknown method or an amount that does not fit, and then nothing of the list is returned.
 */
#include "core/checkout/order_request_pieces.h"

#include <cctype>

#include "api/models/field_writers.h"
#include "base/uuid.h"
#include "core/menu/payment_methods.h"
#include "core/session/device_code.h"
#include "core/store/store.h"
#include "rules/member.h"

namespace velto::checkout {

VeltoError unknown_payment_method_error() {
  return VeltoError::validation("payment_method", "unknown payment method");
}

std::optional<menu::CachedPaymentMethod> find_payment_method_quietly(store::Store& store, std::string_view id) {
  // A failed read becomes none as well, so a caller cannot tell it from an unknown id.
  return find_payment_method(store, id).value_or(std::nullopt);
}

std::vector<rules::TenderLeg> payment_legs_from_splits(std::span<const std::pair<std::string, std::int64_t>> splits) {
  std::vector<rules::TenderLeg> legs;
  legs.reserve(splits.size());
  // Only the amount is carried over; the method is dropped, so leg i belongs to split i by
  // position alone.
  for (const auto& [method, amount] : splits) legs.push_back(rules::TenderLeg{amount, 0});
  return legs;
}

std::vector<api::LoyaltyRedemptionInput> redemptions_from_picks(
    std::span<const loyalty::CheckoutRedemption> picks) {
  std::vector<api::LoyaltyRedemptionInput> out;
  out.reserve(picks.size());
  for (const loyalty::CheckoutRedemption& p : picks) {
    out.push_back(api::LoyaltyRedemptionInput{.item_index = p.item_index, .units = p.units});
  }
  return out;
}

// Turns method ids and amounts into the request's splits, stopping at the first one that fails.
// With no splits it returns an empty list before the store is read.
Result<std::vector<api::PaymentSplitInput>> payment_splits_for_request(
    store::Store& store, std::span<const std::pair<std::string, std::int64_t>> splits) {
  std::vector<api::PaymentSplitInput> out;
  if (splits.empty()) return out;
  auto methods = menu::load_payment_methods_catalog(store);  // read once for every leg
  if (!methods) return fail(std::move(methods.error()));
  out.reserve(splits.size());
  for (const auto& [method_id, amount] : splits) {
    // The pointer leads into the catalog loaded above, which therefore has to stay alive and
    // unchanged throughout the loop.
    const menu::CachedPaymentMethod* method = find_payment_method_in(*methods, method_id);
    if (method == nullptr) return fail(unknown_payment_method_error());
    auto narrowed = api::to_minor32(amount, "payment_splits");
    if (!narrowed) return fail(std::move(narrowed.error()));
    // The request names the method by its catalog name, not by the id the split came with.
    out.push_back(api::PaymentSplitInput{*narrowed, method->name, json::Maybe<std::string>::absent()});
  }
  return out;
}

std::string order_display_number(store::Store& store, std::int64_t order_number) {
  return rules::display_order_number(session::ensure_device_code(store), order_number);
}

}  // namespace velto::checkout
