// Who the signed-in user is to the shell, from the session's capabilities: a teller (takes money),
// a waiter, or a kitchen-only account. Pure decisions over a capability test (the core's `can`
// bound to the current core in the product; a table in tests).
//
// | Decision          | Holds when                                                              |
// |-------------------|-------------------------------------------------------------------------|
// | takes_money       | "payments.take" or "till.open"                                          |
// | shell_kind_of     | teller when takes_money, else waiter                                    |
// | is_kitchen_only   | "kitchen.display.read", and neither "orders.create" nor "tickets.open"  |
#pragma once

#include <QString>

#include <functional>

namespace velto::ui::shell {

using CapabilityTest = std::function<bool(const QString& capability)>;

enum class ShellKind { teller, waiter };

bool takes_money(const CapabilityTest& can);
ShellKind shell_kind_of(const CapabilityTest& can);
bool is_kitchen_only(const CapabilityTest& can);

}  // namespace velto::ui::shell
