// The moment, place and channels of a sale, against which every window, deal and combo check is
// made (`SellContext`), and how the core finds it.
//
// Channel flags: the `sell` of the first element of the cached deal list ("catalog:deals") that
// is an object with a readable `sell` (null and other unreadable values are passed over); else the
// `sell` of the first combo definition that has one; else every channel on. A missing or
// unreadable deal list, or a failed store read, counts as no deal. The date and time are the
// branch-local "%Y-%m-%d" and "%H:%M:%S" of the given instant in the branch zone. Never fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/time/datetime.h"
#include "core/menu/combo_definitions.h"
#include "rules/combo.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::combos {

struct SellContext {
  std::string today;                     // branch-local date, "%Y-%m-%d"
  std::string now;                       // branch-local time of day, "%H:%M:%S"
  std::optional<std::string> branch_id;  // the signed-in session's branch, if any
  rules::Sell sell;                      // the catalog's channel flags
};

// The channel flags from the deal list's text (none: no entry) and the combo definitions.
rules::Sell channel_flags(std::optional<std::string_view> deals_text, std::span<const menu::ComboDef> combos);

// `now` is the current time with the server clock skew added.
SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              std::span<const menu::ComboDef> combos);

}  // namespace velto::combos
