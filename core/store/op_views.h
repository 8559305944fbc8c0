// views_for_op_type: the names of the views that a queued command of an operation type changes.
//
// The list always begins with "outbox"; a type it does not know gives "outbox" alone. It never
// fails. Minimal version: the types whose views are settled so far (tills, sales, voids, refunds,
// cash movements, staff drinks, customers and tickets); the outbox drain adds the rest of its
// command types here as they are built.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto::store {

std::vector<std::string> views_for_op_type(std::string_view op_type);

// The other way round: the operation types whose commands change any of `views`, in the table's
// order; none (every type) when `views` names "outbox", which every command changes.
std::optional<std::vector<std::string_view>> op_types_changing(std::span<const std::string_view> views);

}  // namespace velto::store
