// How the money of a refund can go back, asked before it is paid out: the active methods of the
// cached catalog (in catalog order, each with its label in `locale`), the one the order was paid
// with (trimmed, ASCII case ignored; in the catalog's spelling), and whether the order was sold
// before this device's open till was opened (so the drawer never took that money).
//
// Fails only when the cached catalog or the current till cannot be read; an order time or an
// opening time that is not RFC 3339 gives `other_shift` false. Reads only; writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::checkout {

struct PaymentMethodChoice {
  std::string name;
  std::string label;
  bool is_cash = false;

  bool operator==(const PaymentMethodChoice&) const = default;
};

struct RefundMethodPlan {
  std::vector<PaymentMethodChoice> methods;
  std::optional<std::string> suggested;
  bool other_shift = false;

  bool operator==(const RefundMethodPlan&) const = default;
};

Result<RefundMethodPlan> refund_method_plan(store::Store& store, std::string_view paid_with, std::string_view order_time,
                                            std::string_view locale);

}  // namespace velto::checkout
