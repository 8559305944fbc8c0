/*
 * Turns the cached payment catalog into the list a terminal shows, and reads two smaller values
 * from the store: the suggested opening cash and the name of an optional method. The branch list
 * starts from the full list of active methods and removes those not offered, so both share order
 * and labels. Store and catalog failures are passed up, except in the optional name, where they
 * become none.
 */
#include "core/checkout/payment_method_views.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/checkout/order_request_pieces.h"
#include "rules/catalog.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kSuggestedOpenCash = "shift:suggested_open_cash";

}  // namespace

Result<std::vector<PaymentMethodView>> build_payment_method_views(store::Store& store, std::string_view locale) {
  auto methods = menu::load_payment_methods_catalog(store);
  if (!methods) return fail(std::move(methods.error()));
  // Stands in for the translations of a method that has none, so that pick_translation falls back
  // to the plain name.
  static const json::Value kNoTranslations;
  std::vector<PaymentMethodView> views;
  for (const menu::CachedPaymentMethod& m : *methods) {
    if (!m.is_active) continue;
    views.push_back(PaymentMethodView{
        m.id.to_string(), rules::pick_translation(m.label_translations.value_or(kNoTranslations), m.name, locale),
        m.is_cash, m.icon, m.color});
  }
  return views;
}

Result<std::vector<PaymentMethodView>> branch_payment_methods(store::Store& store, std::string_view locale,
                                                              const menu::PaymentScopeIds& ids) {
  auto views = build_payment_method_views(store, locale);
  if (!views) return fail(std::move(views.error()));
  auto offered = menu::offered_payment_method_ids(store, ids);
  if (!offered) return fail(std::move(offered.error()));
  // Filtering the views, instead of walking the offered ids, keeps the catalog order. Ids are
  // matched as text, so both sides must use the same form.
  const std::set<std::string, std::less<>> kept(offered->begin(), offered->end());
  std::erase_if(*views, [&](const PaymentMethodView& v) { return !kept.contains(v.id); });
  return views;
}

Result<std::int64_t> suggested_opening_cash_minor(store::Store& store) {
  auto text = store.kv_get(kSuggestedOpenCash);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return 0;
  std::string_view digits = **text;
  // One optional sign, then digits only: from_chars takes a "-" but no "+", so a "+" is dropped
  // first and must not be followed by a second sign.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return 0;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character it cannot use: "12.5" yields 12 with the end at the
  // ".", so the end must be checked too. Empty text and overflow are reported through ec.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

VeltoError payment_method_unavailable_error() {
  return VeltoError::validation("payment_method", "payment method not available here");
}

std::optional<std::string> optional_payment_method_name(store::Store& store, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  auto method = find_payment_method_quietly(store, *id);
  if (!method) return std::nullopt;
  return method->name;
}

}  // namespace velto::checkout
