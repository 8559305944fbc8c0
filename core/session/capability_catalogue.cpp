#include "core/session/capability_catalogue.h"

#include <algorithm>
#include <array>

namespace velto::session {

namespace {

constexpr std::uint8_t O = 1, M = 2, T = 4, W = 8, K = 16;

// In ascending order of number.
constexpr std::array<CapabilityMeta, 22> kRows = {{
    {"inventory.waste.record", 49, "inventory_waste", "create", true, O | M},
    {"orders.create", 61, "orders", "create", false, O | M | T},
    {"orders.void", 64, "orders", "delete", true, O | M | T},
    {"refunds.create", 69, "refunds", "create", true, O | M | T},
    {"payments.take", 73, "payments", "create", false, O | M | T},
    {"till.open", 81, "tills", "create", false, O | M | T},
    {"kitchen.display.read", 106, "kitchen_orders", "read", false, O | M | T | W | K},
    {"tickets.open", 109, "open_tickets", "create", false, O | M | T | W},
    {"tickets.void", 112, "open_tickets", "delete", true, O | M | T | W},
    {"orders.service_charge.waive", 157, "orders", "waive_service", true, O | M},
    {"pos.sign_in", 200, "", "", false, O | M | T | W | K},
    {"till.force_close", 201, "", "", false, O | M},
    {"till.cash_spot_check", 203, "", "", true, O | M},
    {"orders.discount.preset", 204, "", "", true, O | M | T | W},
    {"orders.discount.manual_amount", 205, "", "", true, O | M | T},
    {"orders.discount.manual_percent", 206, "", "", true, O | M | T},
    {"reports.pos_metrics", 207, "", "", false, O | M},
    {"customers.attach", 208, "", "", false, O | M | T | W},
    {"customers.create", 210, "", "", false, O | M | T | W},
    {"customers.edit", 211, "", "", false, O | M},
    {"orders.staff_drink.record", 223, "", "", true, O | M | T},
    {"orders.deals.apply", 252, "", "", true, O | M | T},
}};

constexpr std::array<std::string_view, 5> kRoles = {"org_admin", "branch_manager", "teller", "waiter", "kitchen"};

}  // namespace

const CapabilityMeta* find_capability(std::string_view key) {
  const auto it = std::find_if(kRows.begin(), kRows.end(), [&](const CapabilityMeta& m) { return m.key == key; });
  return it == kRows.end() ? nullptr : &*it;
}

std::optional<std::uint8_t> parse_role(std::string_view word) {
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    if (kRoles[i] == word) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

}  // namespace velto::session
