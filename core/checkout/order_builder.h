// build_order_from_cart: the cart of one context and the cashier's CheckoutInput turned into a
// PreparedOrder, the create-order request that is queued and replayed, and the receipt snapshot of
// the sale. Every check that can refuse a sale runs here, before anything is written; the builder
// writes nothing (the order reference is taken later, inside the sale's transaction:
// apply_order_ref).
//
// Checks, in this order (validation errors, field / detail):
//   "cart"           "cart is empty"
//   "branch_id", "till_id"  "bad uuid"
//   "loyalty"        per redemption: "a reward names a line that is not in the cart", "a staff drink
//                    cannot also be taken as a reward", "Rewards can't be used inside a combo.",
//                    "This item is in a deal, so it can't also be a reward.", "a reward covers more
//                    units than the line holds", "one reward per line"
//   "payment_method" "unknown payment method" (the chosen method, and any split leg's method: a leg
//                    is never dropped from the request while its amount counts in the sum)
//   "total"          "This order works out to less than nothing, so it can't be rung up. Check the
//                    prices and the extras." (also when the bill leaves the 64-bit range)
//   "splits"         "a payment of {} is less than nothing — check the split" (the first negative
//                    leg)
//   "amount_tendered" "amount cannot be negative", whatever the method
//   "splits"         "split payments ({}) must sum to the total ({})" when a leg is above 0
//   amounts          validation naming the request member ("total_amount", "unit_price", ...) when
//                    an amount does not fit the request's 32 bits (api::to_minor32)
//
// The bill is rules::price_bill over the cart's rows (they carry the staff comps; the first row of a
// plain line is given the line's reward units), cash = no split leg above 0 and a cash method;
// the payment label names every leg above 0 (legs_payment_label), else the chosen method; the cash tip
// is the tip when the tip's method (else the sale's) is cash. The request and the receipt hold the
// bill's figures, so a charged sale's totals are the cart's totals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/receipts.h"
#include "base/error.h"
#include "base/uuid.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/stored_app.h"
#include "core/checkout/checkout_input.h"
#include "core/checkout/order_ref.h"
#include "core/menu/cached_payment_method.h"
#include "rules/money.h"

namespace velto::checkout {

// The bill discount the cart carries, as the bill rules take it.
struct CartDiscount {
  rules::BillDiscount::Kind kind = rules::BillDiscount::Kind::none;  // a percentage is `rate`
  double value = 0;  // a fraction for a percentage, minor units for a fixed discount
  std::optional<std::string> preset_id;  // the cart's catalog preset, when it has one
  std::string kind_word;                 // the manual discount's kind word, else "preset"
};

// What the builder reads of one context's cart.
struct CartForSale {
  std::vector<cart::CartLineView> lines;               // with their kitchen notes, in cart order
  std::vector<std::vector<rules::BillRow>> bill_rows;  // per line: its price rows (a combo's picks)
  CartDiscount discount;
  std::optional<std::string> note;
  std::vector<cart::StoredApp> deals;  // applied deals, in order
  std::optional<api::ApprovalView> staff_approval;  // of the first staff-drink line that carries one
  // The lines named in the sale's language for its receipt (none: as they were added); the order
  // itself keeps the names the lines were added with.
  std::optional<std::vector<cart::CartLineView>> receipt_lines;
};

// The session's side of a sale.
struct SaleSettings {
  std::string branch_id;
  std::string till_id;
  std::string locale;
  std::string created_at;  // RFC 3339
  double tax_rate = 0;
  double service_charge_rate = 0;
  bool tax_inclusive = false;
  bool service_charge_taxable = false;
};

struct PreparedOrder {
  api::CreateOrderRequest request;
  api::ReceiptView receipt;
  std::vector<cart::StaffDrinkLine> staff_drinks;  // the staff-drink lines of the sale
  Uuid idempotency_key;
  std::string local_order_id;  // the key as lower-case hyphenated text
  rules::PricedBill bill;
  bool is_cash = false;
  std::optional<std::int64_t> order_number;  // with a reference only
};

Result<PreparedOrder> build_order_from_cart(const CartForSale& cart, const CheckoutInput& input,
                                            const SaleSettings& sale,
                                            std::span<const menu::CachedPaymentMethod> methods);

// The sale's reference: the request's order_ref, the receipt's number, reference and display number
// (device code "-" number).
void apply_order_ref(PreparedOrder& order, const OrderRef& ref, std::string_view device_code);

// The UUID, or validation on `field`: "bad uuid".
Result<Uuid> parse_uuid_field(std::string_view text, std::string_view field);

// The applied deals with their lines as positions in the cart; a deal naming a line no longer in
// the cart, or whose rule id is no UUID, is dropped; none when no deal is kept.
Result<std::optional<std::vector<api::DealApplicationInput>>> order_deals_from_cart(
    std::span<const cart::StoredApp> deals, std::span<const cart::CartLineView> lines);

// The label, in the locale, of the ACTIVE method with that id; none otherwise.
std::optional<std::string> active_method_label(std::span<const menu::CachedPaymentMethod> methods,
                                               std::string_view id, std::string_view locale);

// The legs above 0 named in leg order, each label once, joined by " + " ("Cash + Card"); none
// without such a leg.
std::optional<std::string> legs_payment_label(std::span<const menu::CachedPaymentMethod> methods,
                                              std::string_view locale,
                                              std::span<const std::pair<std::string, std::int64_t>> splits);

// One payment line per leg above 0: the active method's label, else the leg's id as sent.
std::vector<api::ReceiptPaymentView> receipt_payment_lines(std::span<const menu::CachedPaymentMethod> methods,
                                                           std::string_view locale,
                                                           std::span<const std::pair<std::string, std::int64_t>> splits);

}  // namespace velto::checkout
