/*
 * Binds ticket, draft and kitchen-display calls to one Core by pulling the cart, store, session,
 * actor and locale out of it and handing them to the operation that does the work. Operations that
 * write first resolve the session's branch or pass the session on, and return any error unchanged.
 * Firing and voiding end by calling the event publisher, but only after the operation succeeded.
 * LAN notices travel through a callable that reads the core's LAN slot each time it is used. Reads
 * of tickets, table history and stations may also go to the network.
 */
#include "core/wiring/ticket_wiring.h"

#include <utility>

#include "base/uuid.h"
#include "core/cart/held_order_acts.h"
#include "core/checkout/ticket_void.h"
#include "core/core.h"
#include "core/customers/customer_directory.h"
#include "core/feeds/kitchen_feed.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/net/net_state.h"
#include "core/net/server_fetches.h"
#include "core/session/branch_settings.h"
#include "core/session/core_can.h"
#include "core/session/settings_refresh.h"
#include "core/sync/settings_fetch.h"
#include "core/tables/draft_acts.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/stations_wiring.h"

namespace velto {

lan::LanBroadcast lan_broadcast(Core& core) {
  // The callable keeps a reference to the core, so it must not be used after the core is gone.
  return [&core](std::string_view topic, std::string_view event_type, std::string_view data,
                 std::optional<std::string_view> replay_op) {
    // The slot is read once into a local, so the null test and the broadcast use the same service;
    // an empty slot drops the notice silently.
    if (const auto service = core.lan().get()) service->broadcast(topic, event_type, data, replay_op);
  };
}

Result<tables::TicketFiredView> fire_ticket(Core& core, const tables::FireTicketInput& input) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  // The capability is settled into a plain value here, so the firing code gets a yes or no along
  // with the branch.
  const tables::FireSession session{std::move(*branch),
                                    session::core_can(core.session(), customers::kAttachCapability)};
  auto fired = tables::fire_ticket(core.cart(), core.store(), floor_actor(core), session, input, lan_broadcast(core));
  // The publisher runs only after a successful fire, and the error of a failed one is returned as
  // it is. No ids are passed here, unlike the voids, which name the entry they queued.
  if (fired) publish_events(core, {});
  return fired;
}

Result<tables::TicketFiredView> add_ticket_round(Core& core, const std::optional<std::string>& table_id,
                                                 std::string_view ticket_id) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto fired = tables::add_ticket_round(core.cart(), core.store(), floor_actor(core), *branch, table_id, ticket_id,
                                        lan_broadcast(core));
  if (fired) publish_events(core, {});
  return fired;
}

namespace {

// Shared tail of both voids: an error passes through unpublished, while a success hands its entry
// id to the publisher before the flag is returned. The id is published even when the flag is
// false, so false is an answer and not a failure.
Result<bool> published(Core& core, Result<checkout::QueuedVoid> queued) {
  if (!queued) return fail(std::move(queued.error()));
  publish_events(core, {queued->id});
  return queued->queued;
}

}  // namespace

Result<bool> void_ticket(Core& core, std::string_view ticket_id, const std::optional<std::string>& reason) {
  return published(core, checkout::void_ticket(core.store(), core.session(), core.current_locale(),
                                               floor_actor(core), ticket_id, reason));
}

Result<bool> void_ticket_line(Core& core, std::string_view ticket_id, std::string_view line_id,
                              const std::optional<std::string>& reason) {
  return published(core, checkout::void_ticket_line(core.store(), core.session(), core.current_locale(),
                                                    floor_actor(core), ticket_id, line_id, reason));
}

Result<ledger::TicketView> get_open_ticket(Core& core, std::string_view ticket_id) {
  // The fetch is passed as a callback, so the network configuration is read only if and when the
  // feed asks for the service's copy.
  return feeds::get_open_ticket(core.store(), core.session(), ticket_id, core.current_locale(), [&core](std::string_view id) {
    return net::fetch_open_ticket(core.sleeper(), core.net().api_configuration(), id);
  });
}

Result<std::string> set_kitchen_routing_mode(Core& core, const std::optional<std::string>& mode) {
  return sync::set_routing_mode(core.store(), core.session(), core.net(), core.sleeper(), mode);
}

Result<tables::TableHistoryView> table_history(Core& core, std::string_view table_id) {
  // The id goes into the request's path: only a UUID may shape it.
  if (!Uuid::parse(table_id)) return fail(VeltoError::validation("table_id", "bad uuid"));
  auto history = net::fetch_table_history(core.net().api_configuration(), table_id);
  if (!history) return fail(std::move(history.error()));
  return tables::table_history_view(*history);
}

Result<void> rename_draft(Core& core, std::string_view held_id, std::string_view name) {
  // Here the branch serves only as a gate: its value is not passed on, but a session without one
  // gets the error before the draft is touched.
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  return tables::rename_draft(core.cart(), core.store(), floor_actor(core), held_id, name);
}

Result<void> kds_set_bumped(Core& core, std::string_view line_id, bool bumped) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  return kds_set_item_bumped(core, line_id, bumped, lan_broadcast(core));
}

// The board reads in the core's language: its lines' names too, from that language's menu by what
// each was sent for (a menu that cannot be built leaves the names they came with).
Result<std::vector<tables::KdsTicketView>> kds_list(Core& core, const std::optional<std::string>& station) {
  // The menu is passed by address, so it has to be a named local that lives until the read
  // returns.
  const feeds::KitchenMenu menu{core.menu(), menu_sources(core)};
  return feeds::read_kitchen_tickets(core.store(), core.session(), station, core.current_locale(), &menu);
}

Result<std::vector<feeds::KdsStationView>> kds_list_stations(Core& core) {
  auto read = session::read_branch_settings(core.store(), core.session(), feeds::kStationSettings);
  if (!read) return fail(std::move(read.error()));
  // The order of the two tests matters: the claim is attempted only for a cached answer. Claiming
  // first could take the fetch slot for an answer that then starts no refresh.
  if (read->source == session::BranchSettingsSource::cache &&
      session::claim_settings_fetch(core.store(), core.session(), core.settings_fetches(), feeds::kStationSettings)) {
    start_kitchen_stations_refresh(core);
  }
  // The views come from the settings read above, so a refresh started just now does not change
  // this answer.
  return feeds::kitchen_station_views(*read);
}

session::ActDecisionView decide_draft_act(Core& core, std::string_view act, std::string_view held_id) {
  return cart::decide_draft_act_core(core.store(), core.session(), core.now_with_clock_skew(), core.current_locale(),
                                     act, held_id);
}

}  // namespace velto
