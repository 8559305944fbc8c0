// The bills list: the branch's open tickets as the mirror holds them, with the commands still
// queued here (or mirrored from a peer as "lan_mirror" items) laid over, so staff see at once what
// they did, offline too. Reads only: not the mirror, not the outbox, not the key-value store.
//
// read_open_tickets: the branch (feed_branch_id), its cached open tickets (tables::
// cached_open_tickets: status "open", earliest first), then build_open_ticket_views.
//
// build_open_ticket_views, one read of the pending outbox and of the menu per call:
// 1. voided lines: tables::queued_line_voids (dead voids count too) plus the "item_id" of every
//    pending "lan_mirror" {"op":"void_ticket_line"}; a store failure of either read is returned;
// 2. server tickets: every record whose status is neither "voided" nor "settled", in order
//    (tables::open_ticket_view_from_record; the service charge taxable by the session, true when
//    signed out);
// 3. withdrawn: the "ticket_id" of pending "void_ticket", "void_open_ticket",
//    "settle_open_ticket" items and mirrored "settle_open_ticket"/"void_open_ticket"; removed;
// 4. queued tickets: pending "open_ticket" items, then mirrored "fire_open_ticket" (id: the
//    request's idempotency key, lower case; none: skipped), in outbox order, each skipped when
//    withdrawn or already listed: status "queued", queued, one round numbered 1 fired at the
//    item's event time, lines named from the menu ("Item" unknown or unreadable), size labels as
//    requested, the opener's name for a local one, a bill from the session's rates with the
//    request's discount (none while signed out);
// 5. queued rounds: pending "ticket_add_round" (key: round id) and mirrored "add_ticket_round"
//    (key: the request's idempotency key; needs a text ticket id), in outbox order, a key seen
//    before dropped. Each round on a listed ticket, unless a line of it was fired at or after the
//    round's instant (both readable), adds its lines (numbered one above the highest round, size
//    labels neither blank nor one-size), grows the subtotal, prices the bill again (when there is
//    one) with the ticket's discount and marks the ticket queued. The discount is the server
//    record's; a queued ticket, which has none, keeps the discount of its own open command;
// 6. the customers chosen here: kv "ticket_customer:<id>" {"customer_id": id or null} replaces
//    the ticket's customer.
// Undecodable payloads are skipped; a failing menu read names lines "Item".
#pragma once

#include <span>
#include <vector>

#include "api/models/tickets.h"
#include "base/error.h"
#include "core/ledger/ticket_views.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::feeds {

Result<std::vector<ledger::TicketView>> read_open_tickets(store::Store& store, const session::SessionSlot& session);

Result<std::vector<ledger::TicketView>> build_open_ticket_views(store::Store& store,
                                                                const session::SessionSlot& session,
                                                                std::span<const api::OpenTicketView> records);

}  // namespace velto::feeds
