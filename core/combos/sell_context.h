// The moment, place and channels of a sale, against which every window, deal and combo check is
// made (`SellContext`), and how the core finds it.
//
// The channel flags are the catalog's (core/menu/channel_flags.h): kept in the shared menu, or
// read from the store's deal list by the overload without one (a failed read counts as no deal).
// The date and time are the branch-local "%Y-%m-%d" and "%H:%M:%S" of the given instant in the
// branch zone. Never fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/shared_menu.h"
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

// The context at `now` in the branch's `zone` (print::branch_tz), with the channel flags given.
SellContext sell_context_in(const TimeZone& zone, const DateTime& now, std::optional<std::string> branch_id,
                            const rules::Sell& flags);

// `now` is the current time with the server clock skew added. The flags from the store's deal list
// and `combos`.
SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              std::span<const menu::ComboDef> combos);
// The same with the flags the shared menu keeps (no read of the deal list).
SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              const menu::SharedMenu& menu);

}  // namespace velto::combos
