/*
 * Joins the floor commands to the core's store, session, scheduler and LAN. A command writes its
 * change and its outbox item through core/tables or core/feeds, and on success the scheduler is
 * asked for a sync soon, so the caller does not wait for the service. The table swap is the
 * exception: it drains the outbox at once and reports a refusal to its caller. Peers learn of
 * moved tables by another path, the store's note sink, which the commands here do not call
 * themselves.
 */
#include "core/wiring/floor_wiring.h"

#include "core/core.h"
#include "core/feeds/arrivals.h"
#include "core/net/net_state.h"
#include "core/sync/floor_refresh.h"
#include "core/sync/scheduler.h"
#include "core/sync/stream_coverage.h"
#include "core/tables/floor_commands.h"
#include "core/tables/kitchen_bump.h"
#include "core/tables/open_tickets.h"
#include "core/tables/table_swap.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/ticket_wiring.h"

namespace velto {

namespace {

// Passes the command's result on unchanged. A failed command asks for no sync, and the request is
// made only after the command has returned.
Result<void> queued(Core& core, Result<void> r) {
  if (r) core.scheduler().request_sync_soon();
  return r;
}

}  // namespace

void tell_peers_of_moved_tables(Core& core) {
  // The sink keeps a plain reference to the core, so it must not be called once the core is gone.
  core.store().set_note_sink([&core](const std::vector<std::string>& notes) {
    std::vector<tables::TableStatusNote> moved;
    for (const std::string& note : notes) {
      // Notes that are not about a table's status read as nothing and are skipped.
      if (auto m = tables::read_table_status_note(note)) moved.push_back(std::move(*m));
    }
    // Most work ends here for a commit that moved no table, before the floor cache is read.
    if (moved.empty()) return;
    auto listed = tables::load_floor_tables(core.store());
    // The transaction is already committed and the sink has no one to report to, so an unreadable
    // cache just means no notice.
    if (!listed) return;
    const lan::LanBroadcast send = lan_broadcast(core);
    // The cache is read once for all notes. A table noted twice is sent twice, both times with its
    // present status but each with its own note's time.
    for (const tables::TableStatusNote& m : moved) {
      if (const tables::TableWire* t = tables::find_table(*listed, m.table_id)) {
        send("floor", "table.status", tables::table_status_notice(*t, m.at), std::nullopt);
      }
    }
  });
}

Result<void> seat_table(Core& core, std::string_view table_id, std::optional<std::int32_t> covers) {
  return queued(core, tables::seat_table(core.store(), floor_actor(core), table_id, covers));
}

Result<void> clear_table(Core& core, std::string_view table_id) {
  return queued(core, tables::clear_table(core.store(), floor_actor(core), table_id));
}

Result<void> unseat_table(Core& core, std::string_view table_id) {
  return queued(core, tables::unseat_table(core.store(), floor_actor(core), table_id));
}

Result<void> seat_booking(Core& core, std::string_view booking_id, const std::optional<std::string>& table_id) {
  return queued(core, tables::seat_booking(core.store(), floor_actor(core), booking_id, table_id, std::nullopt));
}

Result<void> no_show_booking(Core& core, std::string_view booking_id) {
  return queued(core, feeds::no_show_booking(core.store(), floor_actor(core), booking_id));
}

Result<void> mirror_table_status(Core& core, std::string_view table_id, std::string_view status) {
  // Not wrapped in queued: only the local row is set, and no sync is asked for.
  return tables::set_mirrored_table_status(core.store(), table_id, status, core.now_with_clock_skew().to_rfc3339());
}

Result<std::string> create_transfer(Core& core, const tables::NewTransfer& transfer) {
  // Either target is enough. With neither, the call ends before the session is read or anything is
  // written.
  if (!transfer.target_section_id && !transfer.target_table_id) {
    return fail(VeltoError::validation("target", "a transfer needs a target section or table"));
  }
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto id = tables::create_table_transfer(core.store(), floor_actor(core), *branch, transfer);
  // The same rule as queued, written out because this result carries the new transfer's id.
  if (id) core.scheduler().request_sync_soon();
  return id;
}

Result<void> cancel_transfer(Core& core, std::string_view transfer_id) {
  return queued(core, tables::cancel_table_transfer(core.store(), floor_actor(core), transfer_id));
}

Result<void> fulfill_transfer(Core& core, std::string_view transfer_id, std::string_view table_id) {
  return queued(core, tables::fulfill_transfer(core.store(), floor_actor(core), transfer_id, table_id));
}

Result<std::vector<tables::TransferQueueView>> list_transfer_queue(Core& core) {
  return tables::transfer_queue_view(core.store());
}

Result<void> swap_floor_tables(Core& core, std::string_view table_a, std::string_view table_b) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  // Read once and used for both the swap and its undo, so the two act as the same user on the same
  // branch even if the session changes during the drain.
  const tables::FloorActor actor = floor_actor(core);
  auto swapped = tables::swap_floor_tables(core.cart(), core.store(), actor, *branch, table_a, table_b,
                                           {.open_tickets = tables::cached_open_tickets(core.store(), core.session())});
  if (!swapped) return fail(std::move(swapped.error()));
  (void)flush_outbox(core);
  // Runs after the drain, when the service may have answered. The result has three outcomes: an
  // error if the check or undo failed, empty if no refusal was found, or the refusal itself once
  // the swap has been undone here.
  auto refused = tables::undo_refused_table_swap(core.cart(), core.store(), actor, *branch, *swapped);
  if (!refused) return fail(std::move(refused.error()));
  // No refusal counts as success, including a swap that is still waiting in the outbox because the
  // drain did not get through.
  if (!*refused) return {};
  // The undo restores this terminal's earlier picture, which the refusal suggests is out of date,
  // so the service's floor is fetched before the caller sees the error.
  refresh_floor_from_server(core);
  return fail(std::move(**refused));
}

Result<void> kds_set_item_bumped(Core& core, std::string_view item_id, bool bumped, const lan::LanBroadcast& send) {
  return queued(core, tables::kds_set_item_bumped(core.store(), floor_actor(core), item_id, bumped, send));
}

void refresh_floor_from_server(Core& core) {
  auto branch = core.session_branch_id();
  if (!branch) return;
  sync::refresh_floor_from_server(sync::FloorRefreshContext{
      .store = core.store(),
      .config = core.net().api_configuration(),
      .branch_id = *branch,
      .now = core.now_with_clock_skew().to_rfc3339(),
      .pull = [&core] { (void)pull_sync_with_status(core, false, true); }});
}

Result<void> request_floor_refresh(Core& core) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  // With a full pull on record the call still succeeds, but no sync is requested.
  if (!sync::stream_has_full_pull(core.store(), *branch)) core.scheduler().request_sync_soon();
  return {};
}

}  // namespace velto
