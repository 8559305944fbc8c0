/*
 * Builds the choices for paying a refund back from the cached payment methods and the current
 * till. Both are read first, so a failure of either returns before any part of the plan is made.
 */
#include "core/checkout/refund_method_plan.h"

#include "base/time/datetime.h"
#include "core/menu/payment_methods.h"
#include "core/till/current_till.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

// Compares byte by byte and folds only A to Z, so letters outside ASCII must match exactly.
bool method_name_matches(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Result<RefundMethodPlan> refund_method_plan(store::Store& store, std::string_view paid_with, std::string_view order_time,
                                            std::string_view locale) {
  auto catalog = menu::load_payment_methods_catalog(store);
  if (!catalog) return fail(std::move(catalog.error()));
  auto till = till::current_till(store);
  if (!till) return fail(std::move(till.error()));

  RefundMethodPlan plan;
  for (const menu::CachedPaymentMethod& m : *catalog) {
    if (!m.is_active) continue;
    plan.methods.push_back({m.name, menu::lookup_payment_method_label(*catalog, m.name, locale), m.is_cash});
  }
  const std::string_view wanted = rules::trim_white_space(paid_with);
  // Searches the offered methods, not the whole catalog, so an inactive method is not suggested;
  // the first match wins.
  for (const PaymentMethodChoice& m : plan.methods) {
    if (method_name_matches(m.name, wanted)) {
      plan.suggested = m.name;
      break;
    }
  }
  if (*till && (*till)->status == "open") {
    const auto sold = DateTime::parse_rfc3339(order_time);
    const auto opened = DateTime::parse_rfc3339((*till)->opened_at);
    // Compares instants, so differing UTC offsets do not matter; a sale at the very moment of
    // opening belongs to this till.
    plan.other_shift = sold && opened && sold->unix_nanos() < opened->unix_nanos();
  }
  return plan;
}

}  // namespace velto::checkout
