#include "core/tables/draft_switch.h"

#include "core/tables/held_order_table.h"

namespace velto::tables {

Result<void> discard_cart_draft(const store::StoreLock& locked, const FloorActor& actor, std::string_view id,
                                std::vector<std::string>& views) {
  auto table = close_held_order(locked, id, "discarded", actor.device_id, actor.now);
  if (!table) return fail(std::move(table.error()));
  return switch_table_hold(locked, actor, *table, std::nullopt, false, views);
}

}  // namespace velto::tables
