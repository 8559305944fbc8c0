// The payment methods a terminal offers, and the look-ups around them.
//
// build_payment_method_views: the cached catalog's methods (menu::load_payment_methods_catalog; its
// failure returned) whose is_active flag is set, in catalog order, each with its id as lower-case
// hyphenated text, its name for the locale (rules::pick_translation of its translations: the
// locale, its language, then "en"; else its plain name), is_cash, icon and color.
//
// branch_payment_methods: those views narrowed to the methods offered at this terminal
// (menu::offered_payment_method_ids over the branch, user and device availability lists: a
// missing list does not restrict, a present one restricts to its ids, a present empty one offers
// nothing). A signed-out terminal asks with empty ids, finds no list and is not restricted. Only a
// store or catalog read failure is returned.
//
// suggested_opening_cash_minor: kv "shift:suggested_open_cash" as a signed 64-bit decimal integer
// (an optional sign and digits); absent, unreadable as such or overflowing gives 0; a failed read
// is the store's error.
//
// optional_payment_method_name: the plain name of the cached method whose id text equals the given
// text; none without a text, without such a method or when the catalog cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/menu/payment_methods.h"
#include "core/store/store.h"

namespace velto::checkout {

// One payment method as the UI offers it, fields in their bridge order.
struct PaymentMethodView {
  std::string id;
  std::string name;
  bool is_cash = false;
  std::string icon;
  std::string color;

  bool operator==(const PaymentMethodView&) const = default;
};

Result<std::vector<PaymentMethodView>> build_payment_method_views(store::Store& store, std::string_view locale);

Result<std::vector<PaymentMethodView>> branch_payment_methods(store::Store& store, std::string_view locale,
                                                              const menu::PaymentScopeIds& ids);

Result<std::int64_t> suggested_opening_cash_minor(store::Store& store);

// Validation "payment_method": "payment method not available here" (the charge and the settle when
// the chosen method is not offered here).
VeltoError payment_method_unavailable_error();

std::optional<std::string> optional_payment_method_name(store::Store& store, const std::optional<std::string>& id);

}  // namespace velto::checkout
