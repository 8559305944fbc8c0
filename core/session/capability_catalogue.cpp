/*
 * Answers look-ups in a table built into the program: key to number, number to row, set to keys,
 * and role word to bit position. The rows are the single source, and the key index is derived from
 * them at compile time, so the two cannot disagree. A key is first turned into a number through
 * the index, and the number then finds its row in the table. The searches are right only while the
 * rows ascend and the keys differ, and two static_asserts stop the build otherwise. A miss comes
 * back as 0, null, an empty view or nullopt. Nothing changes at run time, so calls need no order.
 */
#include "core/session/capability_catalogue.h"

#include <algorithm>

namespace velto::session {

namespace {

// Role bits for the two role columns; each value is 1 shifted by the role's position in kRoles, so
// the two lists must change together. O|M|T|W is 1+2+4+8 = 15, and O|M|K is 1+2+16 = 19, binary
// 10011. A plain 0 in the default column means that no role holds the row by default, as for
// number 37. The columns are eight bits wide, which leaves room for three more roles, the next one
// being 32.
constexpr std::uint8_t O = 1, M = 2, T = 4, W = 8, K = 16;

// key, number, group, resource, action, approvable, pos, org_wide, tier, risk, default roles,
// narrow roles, limit kinds and their count; in ascending order of number.
constexpr std::array<CapabilityMeta, 199> kRows = {{
    {"platform.orgs.create", 1, "settings", "orgs", "create", false, false, false, 3, 3, O, 0, {}, 0},
    {"org.settings.read", 2, "settings", "orgs", "read", false, false, true, 2, 0, O, 0, {}, 0},
    {"org.settings.edit", 3, "settings", "orgs", "update", false, false, true, 2, 3, O, 0, {}, 0},
    {"platform.orgs.delete", 4, "settings", "orgs", "delete", false, false, false, 3, 3, O, 0, {}, 0},
    {"branches.create", 5, "settings", "branches", "create", false, false, false, 2, 3, O, 0, {}, 0},
    {"branches.read", 6, "settings", "branches", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"branches.edit", 7, "settings", "branches", "update", false, false, false, 1, 0, O, 0, {}, 0},
    {"branches.delete", 8, "settings", "branches", "delete", false, false, false, 2, 3, O, 0, {}, 0},
    {"staff.users.create", 9, "staff", "users", "create", false, false, true, 1, 3, O|M, 0, {}, 0},
    {"staff.users.read", 10, "staff", "users", "read", false, false, true, 1, 2, O|M, 0, {}, 0},
    {"staff.users.edit", 11, "staff", "users", "update", false, false, true, 1, 3, O|M, 0, {}, 0},
    {"staff.users.delete", 12, "staff", "users", "delete", false, false, true, 1, 3, O, 0, {}, 0},
    {"menu.categories.create", 13, "menu", "categories", "create", false, false, false, 2, 0, O, 0, {}, 0},
    {"menu.categories.read", 14, "menu", "categories", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"menu.categories.edit", 15, "menu", "categories", "update", false, false, false, 2, 0, O, 0, {}, 0},
    {"menu.categories.delete", 16, "menu", "categories", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"menu.items.create", 17, "menu", "menu_items", "create", false, false, false, 1, 0, O, 0, {}, 0},
    {"menu.items.read", 18, "menu", "menu_items", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"menu.items.edit", 19, "menu", "menu_items", "update", false, false, false, 1, 1, O, 0, {}, 0},
    {"menu.items.delete", 20, "menu", "menu_items", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"legacy.addon_groups.create", 21, "menu", "addon_groups", "create", false, false, false, 3, 0, O, 0, {}, 0},
    {"legacy.addon_groups.read", 22, "menu", "addon_groups", "read", false, false, false, 3, 0, O|M|T|W, 0, {}, 0},
    {"legacy.addon_groups.update", 23, "menu", "addon_groups", "update", false, false, false, 3, 0, O, 0, {}, 0},
    {"legacy.addon_groups.delete", 24, "menu", "addon_groups", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"legacy.addon_items.create", 25, "menu", "addon_items", "create", false, false, false, 3, 0, O, 0, {}, 0},
    {"menu.addons.read", 26, "menu", "addon_items", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"menu.addons.edit", 27, "menu", "addon_items", "update", false, false, false, 2, 1, O, 0, {}, 0},
    {"legacy.addon_items.delete", 28, "menu", "addon_items", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"recipes.create", 29, "menu", "recipes", "create", false, false, false, 2, 0, O, 0, {}, 0},
    {"recipes.read", 30, "menu", "recipes", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"recipes.edit", 31, "menu", "recipes", "update", false, false, false, 2, 0, O, 0, {}, 0},
    {"recipes.delete", 32, "menu", "recipes", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"inventory.items.create", 33, "inventory", "inventory", "create", false, false, false, 2, 0, O, 0, {}, 0},
    {"inventory.read", 34, "inventory", "inventory", "read", false, false, false, 1, 0, O|M|T, 0, {}, 0},
    {"inventory.adjust", 35, "inventory", "inventory", "update", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"inventory.items.delete", 36, "inventory", "inventory", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"legacy.inventory_adjustments.create", 37, "inventory", "inventory_adjustments", "create", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.inventory_adjustments.read", 38, "inventory", "inventory_adjustments", "read", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.inventory_adjustments.update", 39, "inventory", "inventory_adjustments", "update", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.inventory_adjustments.delete", 40, "inventory", "inventory_adjustments", "delete", false, false, false, 3, 0, 0, 0, {}, 0},
    {"inventory.transfers.create", 41, "inventory", "inventory_transfers", "create", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"inventory.transfers.read", 42, "inventory", "inventory_transfers", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"inventory.transfers.edit", 43, "inventory", "inventory_transfers", "update", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"inventory.transfers.delete", 44, "inventory", "inventory_transfers", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"inventory.counts.create", 45, "inventory", "stocktakes", "create", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"inventory.counts.read", 46, "inventory", "stocktakes", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"inventory.counts.edit", 47, "inventory", "stocktakes", "update", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"legacy.stocktakes.delete", 48, "inventory", "stocktakes", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"inventory.waste.record", 49, "inventory", "inventory_waste", "create", true, true, false, 1, 1, O|M, 0, {LimitKind::value}, 1},
    {"inventory.waste.read", 50, "inventory", "inventory_waste", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"legacy.inventory_waste.update", 51, "inventory", "inventory_waste", "update", false, false, false, 3, 0, O, 0, {}, 0},
    {"legacy.inventory_waste.delete", 52, "inventory", "inventory_waste", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"purchasing.suppliers.create", 53, "purchasing", "suppliers", "create", false, false, false, 2, 0, O, 0, {}, 0},
    {"purchasing.suppliers.read", 54, "purchasing", "suppliers", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"purchasing.suppliers.edit", 55, "purchasing", "suppliers", "update", false, false, false, 2, 0, O, 0, {}, 0},
    {"purchasing.suppliers.delete", 56, "purchasing", "suppliers", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"purchasing.orders.create", 57, "purchasing", "purchase_orders", "create", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"purchasing.orders.read", 58, "purchasing", "purchase_orders", "read", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"purchasing.orders.edit", 59, "purchasing", "purchase_orders", "update", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"legacy.purchase_orders.delete", 60, "purchasing", "purchase_orders", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"orders.create", 61, "selling", "orders", "create", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"orders.read", 62, "selling", "orders", "read", false, true, false, 0, 0, O|M|T, M|T, {}, 0},
    {"legacy.orders.update", 63, "selling", "orders", "update", false, false, false, 3, 0, O|M|T, 0, {}, 0},
    {"orders.void", 64, "selling", "orders", "delete", true, true, false, 1, 1, O|M|T, 0, {LimitKind::own, LimitKind::age}, 2},
    {"legacy.order_items.create", 65, "selling", "order_items", "create", false, false, false, 3, 0, O|M|T, 0, {}, 0},
    {"legacy.order_items.read", 66, "selling", "order_items", "read", false, false, false, 3, 0, O|M|T, 0, {}, 0},
    {"legacy.order_items.update", 67, "selling", "order_items", "update", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.order_items.delete", 68, "selling", "order_items", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"refunds.create", 69, "selling", "refunds", "create", true, true, false, 1, 1, O|M|T, 0, {LimitKind::amount}, 1},
    {"refunds.read", 70, "selling", "refunds", "read", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"legacy.refunds.update", 71, "selling", "refunds", "update", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.refunds.delete", 72, "selling", "refunds", "delete", false, false, false, 3, 0, 0, 0, {}, 0},
    {"payments.take", 73, "selling", "payments", "create", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"legacy.payments.read", 74, "selling", "payments", "read", false, false, false, 3, 0, O|M|T, 0, {}, 0},
    {"legacy.payments.update", 75, "selling", "payments", "update", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.payments.delete", 76, "selling", "payments", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"payment_methods.create", 77, "settings", "payment_methods", "create", false, false, false, 2, 1, O, 0, {}, 0},
    {"payment_methods.read", 78, "settings", "payment_methods", "read", false, true, false, 0, 0, O|M|T, M|T, {}, 0},
    {"payment_methods.edit", 79, "settings", "payment_methods", "update", false, false, false, 1, 1, O, 0, {}, 0},
    {"legacy.payment_methods.delete", 80, "settings", "payment_methods", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"till.open", 81, "till", "tills", "create", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"till.read", 82, "till", "tills", "read", false, true, false, 0, 0, O|M|T, M|T, {}, 0},
    {"till.operate", 83, "till", "tills", "update", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"till.delete", 84, "till", "tills", "delete", false, false, false, 2, 3, O, 0, {}, 0},
    {"legacy.soft_serve_batches.create", 85, "inventory", "soft_serve_batches", "create", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.soft_serve_batches.read", 86, "inventory", "soft_serve_batches", "read", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.soft_serve_batches.update", 87, "inventory", "soft_serve_batches", "update", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.soft_serve_batches.delete", 88, "inventory", "soft_serve_batches", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"discounts.create", 89, "selling", "discounts", "create", false, false, false, 2, 1, O, 0, {}, 0},
    {"discounts.read", 90, "selling", "discounts", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"discounts.edit", 91, "selling", "discounts", "update", false, false, false, 2, 1, O|M, 0, {}, 0},
    {"discounts.delete", 92, "selling", "discounts", "delete", false, false, false, 2, 1, O, 0, {}, 0},
    {"legacy.reports.create", 93, "reports", "reports", "create", false, false, false, 3, 0, 0, 0, {}, 0},
    {"reports.read", 94, "reports", "reports", "read", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"legacy.reports.update", 95, "reports", "reports", "update", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.reports.delete", 96, "reports", "reports", "delete", false, false, false, 3, 0, 0, 0, {}, 0},
    {"legacy.permissions.create", 97, "staff", "permissions", "create", false, false, false, 3, 3, O, 0, {}, 0},
    {"staff.permissions.read", 98, "staff", "permissions", "read", false, false, true, 1, 3, O, 0, {}, 0},
    {"staff.permissions.edit", 99, "staff", "permissions", "update", false, false, true, 1, 3, O, 0, {}, 0},
    {"staff.permissions.reset", 100, "staff", "permissions", "delete", false, false, true, 2, 3, O, 0, {}, 0},
    {"kitchen.stations.create", 101, "kitchen", "kitchen_stations", "create", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"kitchen.stations.read", 102, "kitchen", "kitchen_stations", "read", false, true, false, 0, 0, O|M|K, M|K, {}, 0},
    {"kitchen.stations.edit", 103, "kitchen", "kitchen_stations", "update", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"kitchen.stations.delete", 104, "kitchen", "kitchen_stations", "delete", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"legacy.kitchen_orders.create", 105, "kitchen", "kitchen_orders", "create", false, false, false, 3, 0, 0, 0, {}, 0},
    {"kitchen.display.read", 106, "kitchen", "kitchen_orders", "read", false, true, false, 0, 0, O|M|T|W|K, K, {}, 0},
    {"kitchen.bump", 107, "kitchen", "kitchen_orders", "update", false, true, false, 1, 0, O|M|T|K, 0, {}, 0},
    {"legacy.kitchen_orders.delete", 108, "kitchen", "kitchen_orders", "delete", false, false, false, 3, 0, 0, 0, {}, 0},
    {"tickets.open", 109, "floor", "open_tickets", "create", false, true, false, 1, 0, O|M|T|W, 0, {}, 0},
    {"tickets.read", 110, "floor", "open_tickets", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"tickets.edit", 111, "floor", "open_tickets", "update", false, true, false, 1, 0, O|M|T|W, 0, {}, 0},
    {"tickets.void", 112, "floor", "open_tickets", "delete", true, true, false, 1, 1, O|M|T|W, 0, {}, 0},
    {"floor.layout.create", 113, "floor", "floor_plan", "create", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"floor.layout.read", 114, "floor", "floor_plan", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"floor.layout.edit", 115, "floor", "floor_plan", "update", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"floor.layout.delete", 116, "floor", "floor_plan", "delete", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"floor.transfers.create", 117, "floor", "table_transfers", "create", false, true, false, 1, 0, O|M|T|W, 0, {}, 0},
    {"floor.transfers.read", 118, "floor", "table_transfers", "read", false, true, false, 0, 0, O|M|T|W, M|T|W, {}, 0},
    {"floor.transfers.edit", 119, "floor", "table_transfers", "update", false, true, false, 1, 0, O|M|T|W, 0, {}, 0},
    {"legacy.table_transfers.delete", 120, "floor", "table_transfers", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"bookings.create", 121, "floor", "bookings", "create", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"bookings.read", 122, "floor", "bookings", "read", false, true, false, 1, 2, O|M|T|W, 0, {}, 0},
    {"bookings.edit", 123, "floor", "bookings", "update", false, true, false, 1, 0, O|M|T|W, 0, {}, 0},
    {"legacy.bookings.delete", 124, "floor", "bookings", "delete", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"legacy.loyalty.create", 125, "customers", "loyalty", "create", false, false, false, 3, 0, O|M, 0, {}, 0},
    {"loyalty.read", 126, "customers", "loyalty", "read", false, true, false, 1, 2, O|M|T, 0, {}, 0},
    {"loyalty.use", 127, "customers", "loyalty", "update", false, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"legacy.loyalty.delete", 128, "customers", "loyalty", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"legacy.delivery_orders.create", 129, "delivery", "delivery_orders", "create", false, false, false, 3, 0, O, 0, {}, 0},
    {"delivery.orders.read", 130, "delivery", "delivery_orders", "read", false, true, false, 1, 2, O|M|T, 0, {}, 0},
    {"delivery.orders.manage", 131, "delivery", "delivery_orders", "update", false, true, false, 1, 0, O|M|T, 0, {}, 0},
    {"legacy.delivery_orders.delete", 132, "delivery", "delivery_orders", "delete", false, false, false, 3, 0, O, 0, {}, 0},
    {"delivery.settings.create", 133, "delivery", "delivery_settings", "create", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"delivery.settings.read", 134, "delivery", "delivery_settings", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"delivery.settings.edit", 135, "delivery", "delivery_settings", "update", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"delivery.settings.delete", 136, "delivery", "delivery_settings", "delete", false, false, false, 2, 0, O|M, 0, {}, 0},
    {"hr.staff.create", 137, "hr", "staff", "create", false, false, false, 2, 2, O|M, 0, {}, 0},
    {"hr.staff.read", 138, "hr", "staff", "read", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"hr.staff.edit", 139, "hr", "staff", "update", false, false, false, 2, 2, O|M, 0, {}, 0},
    {"hr.staff.delete", 140, "hr", "staff", "delete", false, false, false, 2, 2, O, 0, {}, 0},
    {"hr.schedule.create", 141, "hr", "work_shifts", "create", false, false, false, 1, 0, O, 0, {}, 0},
    {"hr.schedule.read", 142, "hr", "work_shifts", "read", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.schedule.edit", 143, "hr", "work_shifts", "update", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.schedule.delete", 144, "hr", "work_shifts", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"hr.attendance.create", 145, "hr", "attendance", "create", false, false, false, 2, 1, O|M, 0, {}, 0},
    {"hr.attendance.read", 146, "hr", "attendance", "read", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"hr.attendance.edit", 147, "hr", "attendance", "update", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"hr.attendance.delete", 148, "hr", "attendance", "delete", false, false, false, 2, 1, O, 0, {}, 0},
    {"hr.leave.create", 149, "hr", "leave", "create", false, false, false, 2, 0, O, 0, {}, 0},
    {"hr.leave.read", 150, "hr", "leave", "read", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"hr.leave.edit", 151, "hr", "leave", "update", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.leave.delete", 152, "hr", "leave", "delete", false, false, false, 2, 0, O, 0, {}, 0},
    {"hr.payroll.create", 153, "hr", "payroll", "create", false, false, false, 2, 1, O, 0, {}, 0},
    {"hr.payroll.read", 154, "hr", "payroll", "read", false, false, false, 1, 2, O, 0, {}, 0},
    {"hr.payroll.edit", 155, "hr", "payroll", "update", false, false, false, 2, 1, O, 0, {}, 0},
    {"hr.payroll.delete", 156, "hr", "payroll", "delete", false, false, false, 2, 1, O, 0, {}, 0},
    {"orders.service_charge.waive", 157, "floor", "orders", "waive_service", true, true, false, 1, 1, O|M, 0, {}, 0},
    {"pos.sign_in", 200, "till", "", "", false, true, false, 0, 0, O|M|T|W|K, T|W, {}, 0},
    {"till.force_close", 201, "till", "", "", false, true, false, 1, 1, O|M, 0, {}, 0},
    {"till.read.branch", 202, "till", "", "", false, true, false, 1, 1, O|M, 0, {}, 0},
    {"till.cash_spot_check", 203, "till", "", "", true, true, false, 1, 1, O|M, 0, {}, 0},
    {"orders.discount.preset", 204, "selling", "", "", true, true, false, 1, 1, O|M|T|W, 0, {LimitKind::percent, LimitKind::amount}, 2},
    {"orders.discount.manual_amount", 205, "selling", "", "", true, true, false, 1, 1, O|M|T, 0, {LimitKind::amount}, 1},
    {"orders.discount.manual_percent", 206, "selling", "", "", true, true, false, 1, 1, O|M|T, 0, {LimitKind::percent}, 1},
    {"reports.pos_metrics", 207, "reports", "", "", false, true, false, 1, 1, O|M, 0, {}, 0},
    {"customers.attach", 208, "customers", "", "", false, true, false, 1, 2, O|M|T|W, 0, {}, 0},
    {"customers.view", 209, "customers", "", "", false, true, false, 1, 2, O|M|T, 0, {}, 0},
    {"customers.create", 210, "customers", "", "", false, true, false, 1, 2, O|M|T|W, 0, {}, 0},
    {"customers.edit", 211, "customers", "", "", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"staff.roles.manage", 212, "staff", "", "", false, false, true, 1, 3, O, 0, {}, 0},
    {"staff.owners.manage", 213, "staff", "", "", false, false, true, 2, 3, O, 0, {}, 0},
    {"approvals.review", 214, "reports", "", "", false, false, false, 1, 1, O, 0, {}, 0},
    {"loyalty.members.list", 215, "customers", "", "", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"loyalty.points.adjust", 216, "customers", "", "", false, false, false, 2, 1, O, 0, {}, 0},
    {"loyalty.members.delete", 217, "customers", "", "", false, false, false, 2, 2, O, 0, {}, 0},
    {"integrations.read", 218, "settings", "", "", false, false, false, 2, 3, O, 0, {}, 0},
    {"customers.erase", 219, "customers", "", "", false, false, false, 2, 2, O, 0, {}, 0},
    {"reports.legal", 220, "reports", "", "", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"menu.packaging_rules.apply", 221, "menu", "", "", false, false, false, 2, 0, O, 0, {}, 0},
    {"orders.staff_drink.record", 223, "selling", "", "", true, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"customers.merge", 224, "customers", "", "", false, false, false, 1, 2, O|M, 0, {}, 0},
    {"customers.addresses.view", 225, "customers", "", "", false, true, false, 1, 2, O|M|T, 0, {}, 0},
    {"hr.requests.self_approve", 226, "hr", "", "", false, false, true, 1, 0, O, 0, {}, 0},
    {"hr.adjustments.create", 227, "hr", "", "", true, false, false, 1, 1, O|M, 0, {LimitKind::amount}, 1},
    {"hr.advances.decide", 228, "hr", "", "", true, false, false, 1, 1, O|M, 0, {LimitKind::percent}, 1},
    {"hr.payroll.run", 229, "hr", "", "", false, false, true, 1, 1, O, 0, {}, 0},
    {"hr.shift_cover.confirm", 230, "hr", "", "", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.overtime.approve", 231, "hr", "", "", true, false, false, 1, 1, O|M, 0, {LimitKind::amount}, 1},
    {"hr.attendance.punch_others", 232, "hr", "", "", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.schedule.publish", 233, "hr", "", "", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.expense_advances.log", 234, "hr", "", "", false, false, false, 1, 1, O|M, 0, {}, 0},
    {"hr.roster.settings", 235, "hr", "", "", false, false, true, 1, 0, O, 0, {}, 0},
    {"hr.rules.edit", 236, "hr", "", "", false, false, true, 1, 1, O, 0, {}, 0},
    {"hr.rules.view", 241, "hr", "", "", false, false, false, 1, 0, O|M, 0, {}, 0},
    {"hr.deductions.create", 245, "hr", "", "", true, false, false, 1, 1, O|M, 0, {LimitKind::amount}, 1},
    {"menu.combos.edit", 250, "menu", "", "", false, false, false, 1, 1, O, 0, {}, 0},
    {"menu.deals.edit", 251, "menu", "", "", false, false, false, 1, 1, O, 0, {}, 0},
    {"orders.deals.apply", 252, "selling", "", "", true, true, false, 1, 1, O|M|T, 0, {}, 0},
    {"reports.bundles", 253, "reports", "", "", false, false, false, 1, 1, O|M, 0, {}, 0},
}};

// Tells whether each row's number is greater than the one before it. The check also covers the
// declared array size: with fewer than 199 rows written, the rest would be filled with number 0,
// and 0 after 253 fails here, while more than 199 do not compile. As the first row is 1, a pass
// also means that no row has number 0, which leaves 0 free to mean "no such capability".
constexpr bool sorted_by_number() {
  // Starts at the second row because each step looks back at i - 1; 199 rows make 198 comparisons.
  for (std::size_t i = 1; i < kRows.size(); ++i) {
    // Uses >= and not >, so two rows with the same number fail as well as two in the wrong order.
    // Gaps are fine: 157 followed by 200 passes, and so does 221 followed by 223.
    if (kRows[i - 1].number >= kRows[i].number) return false;
  }
  return true;
}
// The binary search in capability_meta requires this order. Without the check, a row put in the
// wrong place would still compile, and some numbers that have a row would be reported as unknown
// at run time.
static_assert(sorted_by_number());

// The keys in byte order with their numbers: a key's look-up is a binary search (the decisions
// run on the UI thread, one look-up each).
struct KeyIndex {
  // A view of the same string literal the row uses. Literals live as long as the program, so no
  // text is copied and the view cannot dangle.
  std::string_view key;
  // The number and not the row's position: the two part after 157, as number 200 sits at position
  // 157 counted from 0.
  std::uint16_t number;
};
// Copies key and number out of every row and sorts the copy, leaving the table itself in number
// order. Before the sort the first entry is "platform.orgs.create" with 1; after it the first is
// "approvals.review" with 214 and the last "till.read.branch" with 202. The size is taken from
// kRows, so a new row enters the index without a change here.
constexpr std::array<KeyIndex, kRows.size()> make_key_index() {
  std::array<KeyIndex, kRows.size()> index{};
  for (std::size_t i = 0; i < kRows.size(); ++i) index[i] = {kRows[i].key, kRows[i].number};
  // The order must be the one parse_capability searches by, which is the plain string_view
  // comparison, byte by byte. An underscore therefore sorts before the small letters, putting
  // "payment_methods.edit" ahead of "payments.take", and a key that is the start of another comes
  // first, as "till.read" before "till.read.branch". Changing the comparison on one side only
  // would make the search miss keys that exist.
  std::sort(index.begin(), index.end(), [](const KeyIndex& a, const KeyIndex& b) { return a.key < b.key; });
  return index;
}
// Being constexpr, the index is finished when the program is built: there is no sorting at
// start-up, and the look-ups already work from the initialisers of other static objects.
constexpr auto kKeyIndex = make_key_index();

// Tells whether all keys differ. It reads the sorted index and not the table, because sorting
// brings equal keys side by side and one pass over neighbours is then enough. In the table two
// equal keys could stand far apart.
constexpr bool keys_unique() {
  for (std::size_t i = 1; i < kKeyIndex.size(); ++i) {
    if (kKeyIndex[i - 1].key == kKeyIndex[i].key) return false;
  }
  return true;
}
// With a key listed twice, parse_capability could return only one of the two numbers, and the
// other row could not be reached by key. A row copied and given a new number but not a new key
// stops the build here.
static_assert(keys_unique());

// The position of a word is its bit in the role columns: "teller" is at 2, and 1 << 2 is 4, the
// value of T. Reordering the words or inserting one in the middle would silently give the roles
// each other's capabilities, so a new role belongs at the end with the next bit value.
constexpr std::array<std::string_view, 5> kRoles = {"org_admin", "branch_manager", "teller", "waiter", "kitchen"};

}  // namespace

// A view of the static table, valid for the whole run and read-only. A caller that reads
// limit_kinds must stop at limit_kind_count: the unused slots hold LimitKind::amount, because that
// is the enumerator with value 0. A row written with {} and 0 thus has no limit kinds, although
// both of its slots read as amount. Rows numbered 200 and up have neither resource nor action.
std::span<const CapabilityMeta> capability_rows() { return kRows; }

// Searches the index in about eight comparisons instead of up to 199. The match is exact, with no
// trimming and no change of case, so "Orders.void" gives 0 while "orders.void" gives 64. The key
// is only read during the call and need not outlive it.
std::uint16_t parse_capability(std::string_view key) {
  // Finds the first entry that is not less than the wanted key, which is the match if there is one
  // and otherwise the place where the key would go. For "orders.void" with a trailing space that
  // place is the entry "org.settings.edit".
  const auto it = std::lower_bound(kKeyIndex.begin(), kKeyIndex.end(), key,
                                   [](const KeyIndex& k, std::string_view wanted) { return k.key < wanted; });
  // The end test must come first, since a key greater than "till.read.branch" leaves nothing to
  // read. The equality test then rejects a mere neighbour: an empty key lands on
  // "approvals.review" and, without this test, would return 214.
  return it != kKeyIndex.end() && it->key == key ? it->number : 0;
}

// Looks the number up by search and not as an array position, because the numbering has gaps. The
// pointer refers to the static table, so it stays valid for the whole run, must not be freed, and
// is equal for equal numbers. Callers have to test for null unless the number is known to have a
// row.
const CapabilityMeta* capability_meta(std::uint16_t number) {
  // The comparison takes a row on the left and a bare number on the right, so no dummy row has to
  // be built for the search.
  const auto it = std::lower_bound(kRows.begin(), kRows.end(), number,
                                   [](const CapabilityMeta& m, std::uint16_t n) { return m.number < n; });
  // In a gap the search stops at the next row: 222 lands on 223 and 158 on 200, and the equality
  // test turns both into null. 254 runs off the end and is caught by the first test. &* makes a
  // plain pointer of the iterator, which need not be one already.
  return it != kRows.end() && it->number == number ? &*it : nullptr;
}

// Filters a number that came from elsewhere: 221 stays 221, while 222 becomes 0. An input of 0
// also gives 0, as no row has that number, so passing a result through again changes nothing.
std::uint16_t known_capability(std::uint16_t number) { return capability_meta(number) == nullptr ? 0 : number; }

// The view points at the row's literal, so it can be kept without copying. No row has an empty
// key, so an empty result can only mean that the number has no row.
std::string_view cap_key(std::uint16_t number) {
  const CapabilityMeta* meta = capability_meta(number);
  return meta == nullptr ? std::string_view() : meta->key;
}

// Joins the two searches, key to number and number to row. Every number in the index was copied
// from a row, so when the key is found the second search cannot fail.
const CapabilityMeta* find_capability(std::string_view key) {
  const std::uint16_t number = parse_capability(key);
  // Skips the second search for an unknown key. The result would be null without this test too,
  // since capability_meta finds no row for 0.
  return number == 0 ? nullptr : capability_meta(number);
}

// Walks the table and asks the set about each row, not the other way round. This gives the order
// by number whatever the order of adding, and drops numbers without a row: a set of 64, 61 and 222
// becomes "orders.create", "orders.void". A set with no known number gives an empty list.
std::vector<std::string> caps_to_keys(const api::CapabilitySet& set) {
  std::vector<std::string> keys;
  for (const CapabilityMeta& m : kRows) {
    // Copies the key into a string of its own, so the caller's list does not depend on the table.
    // The conversion from string_view to string is explicit, which emplace_back allows and
    // push_back would not.
    if (set.has(m.number)) keys.emplace_back(m.key);
  }
  return keys;
}

// Compares the word with each role in turn, exactly and with case; five entries need no index. To
// test a role column, shift 1 by the result: "waiter" gives 3, and 1 << 3 is 8, the value of W.
std::optional<std::uint8_t> parse_role(std::string_view word) {
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    // The position is 4 at most, so the cast to eight bits loses nothing.
    if (kRoles[i] == word) return static_cast<std::uint8_t>(i);
  }
  // An unknown word needs an answer apart from the numbers, because 0 is already "org_admin";
  // returning 0 here would give any unknown word the widest role.
  return std::nullopt;
}

}  // namespace velto::session
