/*
 * Each decision calls `can` afresh, shell_kind_of by way of takes_money, so an empty `can` throws
 * std::bad_function_call.
 */
#include "shell/roles.h"

namespace velto::ui::shell {

bool takes_money(const CapabilityTest& can) {
  return can(QStringLiteral("payments.take")) || can(QStringLiteral("till.open"));
}

ShellKind shell_kind_of(const CapabilityTest& can) { return takes_money(can) ? ShellKind::teller : ShellKind::waiter; }

bool is_kitchen_only(const CapabilityTest& can) {
  // An account holding "kitchen.display.read" and "orders.create" gives false, and "tickets.open"
  // is then not asked.
  return can(QStringLiteral("kitchen.display.read")) && !can(QStringLiteral("orders.create")) &&
         !can(QStringLiteral("tickets.open"));
}

}  // namespace velto::ui::shell
