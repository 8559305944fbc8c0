// Test support for the checkout's tests: a payment catalog (cash, card, an inactive voucher, a
// card the branch may not offer), plain and combo cart lines with the bill rows the cart prices
// them by, and a cart of such lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "core/checkout/order_builder.h"
#include "core/menu/cached_payment_method.h"

namespace velto::checkout::test {

inline constexpr std::string_view kCash = "c0000000-0000-4000-8000-000000000001";
inline constexpr std::string_view kCard = "c0000000-0000-4000-8000-000000000002";
inline constexpr std::string_view kVoucher = "c0000000-0000-4000-8000-000000000003";
inline constexpr std::string_view kBranch = "b0000000-0000-4000-8000-000000000001";
inline constexpr std::string_view kTill = "d0000000-0000-4000-8000-000000000001";
inline constexpr std::string_view kStaff = "e0000000-0000-4000-8000-000000000001";

inline menu::CachedPaymentMethod method(std::string_view id, std::string name, bool is_cash, bool is_active = true) {
  menu::CachedPaymentMethod m;
  m.id = Uuid::parse(id).value();
  m.name = std::move(name);
  m.is_cash = is_cash;
  m.is_active = is_active;
  return m;
}

inline std::vector<menu::CachedPaymentMethod> payment_catalog() {
  return {method(kCash, "cash", true), method(kCard, "card", false), method(kVoucher, "voucher", false, false)};
}

// The text the catalog keeps for the payment catalog above.
inline std::string payment_catalog_text() {
  return std::string(R"([{"id":")") + std::string(kCash) + R"(","name":"cash","is_cash":true},{"id":")" +
         std::string(kCard) + R"(","name":"card"},{"id":")" + std::string(kVoucher) +
         R"(","name":"voucher","is_active":false}])";
}

// A plain line of `qty` at `unit` (item id made from `n`).
inline cart::CartLineView plain_line(int n, std::int64_t qty, std::int64_t unit) {
  cart::CartLineView l;
  l.key = "k" + std::to_string(n);
  l.item_id = "a0000000-0000-4000-8000-00000000000" + std::to_string(n % 10);
  l.name = "Item " + std::to_string(n);
  l.qty = qty;
  l.unit_price_minor = unit;
  l.line_total_minor = qty * unit;
  l.kind = "item";
  return l;
}

inline rules::BillRow row_of(const cart::CartLineView& l) {
  rules::BillRow r;
  r.qty = l.qty;
  r.unit_price_minor = l.unit_price_minor;
  r.deal_cut = l.deal_cut_minor;
  if (l.staff_drink) r.staff_cover_minor = l.staff_drink->covered_minor;
  return r;
}

inline CartForSale cart_of(std::vector<cart::CartLineView> lines) {
  CartForSale c;
  for (const cart::CartLineView& l : lines) c.bill_rows.push_back({row_of(l)});
  c.lines = std::move(lines);
  return c;
}

inline SaleSettings sale_settings() {
  SaleSettings s;
  s.branch_id = std::string(kBranch);
  s.till_id = std::string(kTill);
  s.locale = "en";
  s.created_at = "2025-01-14T21:30:00Z";
  return s;
}

}  // namespace velto::checkout::test
