// The small pieces the checkout composes a sale's create-order request from: the look-ups of a
// payment method in the cached catalog, the payment legs, the loyalty redemptions and the split
// entries of the request, the dine-in service mode, the device code and the order's display number.
//
// All are pure except the look-ups (they read the cached payment methods) and the device code
// (it may create and store the code). None keeps state.
//
// Payment methods are found by id: the first cached method whose id, as lower-case hyphenated UUID
// text, equals the given text byte for byte (an inactive method is found too; an id given in upper
// case is not).
//
// A sale never loses a leg on its way to the request: payment_splits_for_request refuses a leg
// whose method is not cached (validation "payment_method" / "unknown payment method"), returns a
// failed catalog read as its error, and refuses an amount outside the request's 32-bit field
// (validation "payment_splits") instead of dropping or wrapping it, so a queued sale's splits always
// add up to the total the sum check accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/checkout/checkout_input.h"
#include "core/menu/cached_payment_method.h"
#include "core/menu/payment_methods.h"
#include "rules/money.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::checkout {

// Validation "payment_method": "unknown payment method".
VeltoError unknown_payment_method_error();

// The lookups by id live with the payment methods (the delivery finalise uses them too).
using menu::find_payment_method;
using menu::find_payment_method_in;
// The same with a failed read taken as none (the tip's optional method).
std::optional<menu::CachedPaymentMethod> find_payment_method_quietly(store::Store& store, std::string_view id);

// One ordinary payment leg (tag 0) per split leg, in order, for the shared rules' split checks.
std::vector<rules::TenderLeg> payment_legs_from_splits(std::span<const std::pair<std::string, std::int64_t>> splits);

// One redemption per reward pick, in order: the line position and units; no ticket line (a cart
// sale has none).
std::vector<api::LoyaltyRedemptionInput> redemptions_from_picks(
    std::span<const loyalty::CheckoutRedemption> picks);

// The request's payment splits: per leg, in order, the method's name and the amount, no
// reference. Refusals: see the file comment.
Result<std::vector<api::PaymentSplitInput>> payment_splits_for_request(
    store::Store& store, std::span<const std::pair<std::string, std::int64_t>> splits);

// The service mode of a sale the cashier marked as dine-in.
constexpr std::string_view dine_in_mode() { return "dine_in"; }

// The device code, "-" and the number ("K7Q-7"); the number alone when the code is empty.
std::string order_display_number(store::Store& store, std::int64_t order_number);

}  // namespace velto::checkout
