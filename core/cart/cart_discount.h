// The bill discount of a cart: a catalog preset, or an amount or percentage typed by the cashier,
// with the manager approval that allowed it. Three entries per cart context (cart_keys.h):
//
//   | entry                    | holds                                  | empty text means |
//   |--------------------------|----------------------------------------|------------------|
//   | cart:discount            | a preset's id, plain text ("null": none) | no preset      |
//   | cart:discount_manual     | ManualDiscount JSON                    | no manual discount |
//   | cart:discount_approval   | ApprovalView JSON                      | no approval      |
//
// Guarantees:
//   - At most one of the preset and the manual discount is set: every setter empties the other one
//     and the approval before it writes. Clearing writes the empty text (the entries stay).
//   - A manual discount is written normalised: an amount below 0 as 0, a percentage clamped to
//     0..10000 basis points.
//   - Unreadable entries never fail: they read as no discount or no approval.
//   - A percentage preset's figure is a fraction: `value_rate` when given, else `value` / 100, and
//     a figure above 1 is read as a percent, as everywhere else the shared discount rules apply a
//     preset (rules/discount.h); the result is held to 0..1.
//   - Setting a discount does not put a table on the table list.
//
// The CartConn forms neither lock nor begin a transaction; a caller that changes the discount
// holds the cart lock and writes the entries in one transaction (change_cart), so that a setter's
// three writes land together. Store failures are returned unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/discounts.h"
#include "api/models/order_requests.h"
#include "base/decimal.h"
#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/manual_discount.h"
#include "rules/money.h"

namespace velto::cart {

// ---- the entries ----

// None for no entry, the empty text and "null"; otherwise the id exactly as stored.
Result<std::optional<std::string>> load_cart_discount_id(const CartConn& db, std::string_view table_id);
Result<std::optional<ManualDiscount>> load_manual_discount(const CartConn& db, std::string_view table_id);
Result<std::optional<api::ApprovalView>> load_discount_approval(const CartConn& db, std::string_view table_id);

// Empties the manual discount and the approval, then stores the id as given (empty: no preset).
Result<void> set_cart_discount_preset(const CartConn& db, std::string_view table_id, std::string_view id);
// Empties the preset and the approval, then stores the normalised manual discount.
Result<void> set_manual_discount(const CartConn& db, std::string_view table_id, std::string_view kind,
                                 std::optional<std::int64_t> amount_minor, std::optional<std::int64_t> percent_bps);
// The approval's JSON, or the empty text for none.
Result<void> store_discount_approval(const CartConn& db, std::string_view table_id,
                                     const std::optional<api::ApprovalView>& approval);
// All three entries empty.
Result<void> clear_cart_discount(const CartConn& db, std::string_view table_id);

// The discount the totals apply. A manual entry decides alone: "manual_amount" above 0 is that
// fixed amount, "manual_percent" above 0 that many basis points as a fraction, anything else none
// (the preset is not consulted). Without one, the stored preset id's first active preset of
// "catalog:discounts" (an unreadable list is empty): a percentage its fraction, "fixed" its
// amount, another type none. Failed reads are returned.
Result<rules::BillDiscount> effective_cart_discount(const CartConn& db, std::string_view table_id);
// The same from the manual entry and the preset id already read.
Result<rules::BillDiscount> effective_cart_discount(const CartConn& db, const std::optional<ManualDiscount>& manual,
                                                    const std::optional<std::string>& preset_id);

// The manual discount's kind as stored (even one that takes nothing); else "preset" when the
// effective discount is not none; else none.
Result<std::optional<std::string>> cart_discount_kind(const CartConn& db, std::string_view table_id);

// ---- catalog presets ----

// The first active preset of "catalog:discounts" whose id text equals `id`; none also when the
// list cannot be read.
std::optional<api::Discount> find_catalog_discount(const CartConn& db, std::string_view id);

// rate for "percentage", fixed for "fixed", none for any other type (exact words).
rules::BillDiscount::Kind preset_discount_kind(std::string_view dtype);
// A percentage as a fraction (rule above); any other type `value_rate` when given, else `value`.
Decimal preset_discount_value(const api::Discount& preset);
// The preset when it is a percentage, else none.
std::optional<api::Discount> keep_percentage_preset(const std::optional<api::Discount>& preset);
// A percentage preset's fraction in basis points.
std::int64_t preset_percent_bps(const api::Discount& preset);

// ---- the calls of the bridge ----

Result<std::optional<std::string>> cart_discount_id(const CartEnv& env, std::string_view table_id);

}  // namespace velto::cart
