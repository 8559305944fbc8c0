// views_for_op_type: the names of the views that a queued command of an operation type changes.
//
// The list always begins with "outbox"; a type it does not know gives "outbox" alone. It never
// fails. Minimal version: the types whose views are settled so far (tills, sales, voids, refunds,
// cash movements, staff drinks, customers and tickets); the outbox drain adds the rest of its
// command types here as they are built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velto::store {

std::vector<std::string> views_for_op_type(std::string_view op_type);

}  // namespace velto::store
