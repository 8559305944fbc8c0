/*
 * Updates the local floor caches through the context's pull when the branch's feed covers them,
 * and otherwise from the floor endpoints' replies.
 */
#include "core/sync/floor_refresh.h"

#include "api/floor_api.h"
#include "core/sync/stream_coverage.h"
#include "core/tables/floor_commands.h"
#include "core/tables/transfers.h"

namespace velto::sync {

void refresh_floor_from_server(const FloorRefreshContext& ctx) {
  if (stream_has_full_pull(ctx.store, ctx.branch_id)) {
    if (ctx.pull) ctx.pull();
    return;
  }
  auto sections = api::ListFloorSectionsText(ctx.config, ctx.branch_id);
  auto tables = api::ListFloorTablesText(ctx.config, ctx.branch_id);
  if (sections && tables) (void)tables::rewrite_floor_caches(ctx.store, *sections, *tables, ctx.now);

  if (stream_has_full_pull(ctx.store, ctx.branch_id)) return;
  // Read before the request, so a transfer whose command leaves the queue meanwhile still counts
  // as pending in the merge.
  const std::vector<std::string> pending = tables::queued_table_transfers(ctx.store);
  std::optional<std::string> cursor;
  // A failed read counts as a missing entry: the cursor stays empty, which also marks the page as
  // a full list below.
  if (auto stored = ctx.store.kv_get("transfers:cursor"); stored && *stored && !(*stored)->starts_with("seq:")) {
    cursor = std::move(**stored);
  }
  auto page = api::ListFloorTransfersText(ctx.config, ctx.branch_id, cursor);
  if (page) (void)tables::merge_transfers_page(ctx.store, *page, !cursor, pending);
}

}  // namespace velto::sync
