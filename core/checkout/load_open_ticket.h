// An open ticket (a table's bill) as this terminal holds it: the synced "open_ticket" record with
// what the outbox still holds for it laid over, as the charge sheet, the settle and the bill
// discount read it. Reads only; nothing here writes.
//
// load_open_ticket(store, session, ticket id):
// 1. The record: the first of the branch's cached open tickets (tables::cached_open_tickets) whose
//    id, as lower-case text, equals the ticket id byte for byte.
// 2. The queued line voids (tables::queued_line_voids): lines named by an open "void_ticket_line"
//    command.
// 3. With the record, its view (loaded_ticket_from_record). Without it, the first pending or
//    inflight "open_ticket" command whose payload names the ticket, or a peer's "fire_open_ticket"
//    mirrored here ("lan_mirror") whose request's idempotency key is the ticket's id, as a queued
//    ticket (queued_ticket_view). Neither: none, the ticket is unknown here.
// 4. Its queued rounds laid over the view (overlay_queued_rounds): pending or inflight
//    "ticket_add_round" commands of the ticket (one per round id) and a peer's mirrored
//    "add_ticket_round" naming it (one per request idempotency key), in outbox order.
// A record, payload or round that does not read is skipped; only a store failure reading the
// outbox fails the load. The store lock is held for each single read, never across them.
//
// Small version: names of queued lines come from the cached menu items as cached (not yet in the
// display language); a peer's mirrored line voids are not read. Unlike the bills list, a
// ticket whose settle or void is still queued is loaded whole, so a second settle of it prices
// what is on it rather than a bill without its queued rounds.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/ticket_requests.h"
#include "api/models/tickets.h"
#include "base/error.h"
#include "core/checkout/bill_discount.h"
#include "core/checkout/bill_with_rewards.h"
#include "core/combos/order_line_picks.h"
#include "core/ledger/ticket_views.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/open_tickets.h"

namespace velto::checkout {

// A loaded open ticket.
struct LoadedOpenTicket {
  // The synced record; none for a ticket known only from its queued "open_ticket" command.
  std::optional<api::OpenTicketView> record;
  // Its lines (a queued void marks a line voided), its subtotal (the record's less the lines only a
  // queued void took off, never below 0, plus queued rounds), the rates and flags of its bill (the
  // session's when it has none), and its own discount (the record's; none without a record).
  OpenTicketBill ticket;
  // The bill it shows: the record's, priced again when a queued void or round changed the
  // subtotal; none when the record has none, or for a queued ticket while nobody is signed in.
  std::optional<ledger::TicketBillView> bill;
  // Something on it is still queued: the ticket itself or a round.
  bool queued = false;
};

Result<std::optional<LoadedOpenTicket>> load_open_ticket(store::Store& store, const session::SessionSlot& session,
                                                         std::string_view ticket_id);

// A synced record as the bill reads it: its view (tables::open_ticket_view_from_record, never
// queued; the service charge taxable where the stored bill leaves it unset as the session's, else
// taxable), with the rates and flags of its bill or, without one, the session's (0 when signed
// out), and the record's own discount.
LoadedOpenTicket loaded_ticket_from_record(const api::OpenTicketView& record,
                                           const std::set<std::string>& queued_voids,
                                           const std::optional<session::SessionSnapshot>& session);

// The total of one requested line before the service priced it (tables/open_tickets.h).
using tables::order_item_input_total;

// The name a queued line shows: its menu item's among the cached menu items (read through `menu`,
// kept for the rest of the load), "Item" without an item, for an unknown one or a failed read.
std::string queued_item_name(store::Store& store, combos::MenuNamePrices& menu,
                             const std::optional<std::string>& menu_item_id);

// A ticket known only from its queued "open_ticket" command: one line per requested item (no line
// id, named by queued_item_name, round 1 fired at `event_at`), subtotal their sum, and a bill from
// the session's rates with the request's discount (none while signed out). Its own discount is none.
LoadedOpenTicket queued_ticket_view(const api::CreateOpenTicketRequest& request, std::string_view event_at,
                                    const std::optional<session::SessionSnapshot>& session, store::Store& store,
                                    combos::MenuNamePrices& menu);

// One queued round of a ticket.
struct QueuedRound {
  std::string event_at;  // the outbox entry's event time
  std::vector<api::OrderItemInput> items;
};

// Lays `rounds` over the view in order: a round fired at or before the newest fire time already on
// the ticket (both readable) is on the server and skipped; otherwise its lines (no id, numbered
// one above the highest round, size label dropped when blank or one-size) are appended, the
// subtotal grows by their total and a bill, when there is one, is priced again with the record's
// discount. Any round applied marks the view queued.
void overlay_queued_rounds(LoadedOpenTicket& view, std::span<const QueuedRound> rounds, store::Store& store,
                           combos::MenuNamePrices& menu);

// The ticket's bill with no rewards for a settle that could price none: the loaded ticket priced
// with the chosen discount and waiver; a ticket unknown here gives a zero bill with the session's
// rates and flags.
ledger::TicketBillView ticket_bill_without_rewards(const std::optional<LoadedOpenTicket>& ticket,
                                                   const std::optional<session::SessionSnapshot>& session,
                                                   const std::optional<std::string>& discount_kind,
                                                   std::optional<double> discount_value, bool waive_service_charge);

// What the bill discount's resolution reads of a loaded ticket: the record's discount id, type
// and value (none without a record) and the ticket's subtotal (none for a ticket unknown here).
TicketDiscountFacts ticket_discount_facts(const std::optional<LoadedOpenTicket>& ticket);

}  // namespace velto::checkout
