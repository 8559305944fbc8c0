/*
 * Builds the context of a sale from an instant, a branch and channel flags. The two
 * `load_sell_context` overloads differ only in where the flags come from; both then take the zone
 * from the store and end in `sell_context_in`.
 */
#include "core/combos/sell_context.h"

#include "core/menu/catalog_keys.h"
#include "core/menu/channel_flags.h"
#include "core/print/time_format.h"
#include "core/store/store.h"

namespace velto::combos {

SellContext sell_context_in(const TimeZone& zone, const DateTime& now, std::optional<std::string> branch_id,
                            const rules::Sell& flags) {
  // Converted once, so date and time belong to the same local moment: 22:30 UTC in a zone two
  // hours ahead gives the next day's date with "00:30:00".
  const LocalDateTime local = zone.local_of(now);
  return SellContext{print::format_local(local, "%Y-%m-%d", "en"), print::format_local(local, "%H:%M:%S", "en"),
                     std::move(branch_id), flags};
}

namespace {

SellContext sell_context_at(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                            const rules::Sell& flags) {
  return sell_context_in(print::branch_tz(store), now, std::move(branch_id), flags);
}

}  // namespace

SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              std::span<const menu::ComboDef> combos) {
  const auto deals = store.kv_get(menu::key::deals);
  // The view points into `deals`, which must live until the flags are worked out.
  const std::optional<std::string_view> deals_text =
      deals && *deals ? std::optional<std::string_view>(**deals) : std::nullopt;
  return sell_context_at(store, now, std::move(branch_id), menu::channel_flags(deals_text, combos));
}

SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              const menu::SharedMenu& menu) {
  return sell_context_at(store, now, std::move(branch_id), menu.channel_flags);
}

}  // namespace velto::combos
