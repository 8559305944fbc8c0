// The bills list: the branch's open tickets as the mirror holds them, with the commands still
// queued here (or mirrored from a peer as "lan_mirror" items) laid over, so staff see at once what
// they did, offline too. Reads only: not the mirror, not the outbox, not the key-value store.
//
// read_open_tickets: the branch (feed_branch_id), its cached open tickets (tables::
// cached_open_tickets: status "open", earliest first), then build_open_ticket_views.
//
// build_open_ticket_views, one read of the pending outbox and of the menu per call:
// 1. voided lines: lines_voided_here (a queued void of this terminal, dead ones too, or a
//    peer's mirrored one); a store failure of either read is returned;
// 2. server tickets: every record whose status is neither "voided" nor "settled", in order
//    (tables::open_ticket_view_from_record; the service charge taxable by the session, true when
//    signed out);
// 3. withdrawn: the "ticket_id" of pending "void_ticket", "void_open_ticket",
//    "settle_open_ticket" items and mirrored "settle_open_ticket"/"void_open_ticket"; removed;
// 4. queued tickets: pending "open_ticket" items, then mirrored "fire_open_ticket" (id: the
//    request's idempotency key, lower case; none: skipped), in outbox order, each skipped when
//    withdrawn or already listed: status "queued" and queued when opened here; a peer's, which that
//    terminal holds and sends, is one of the branch's open bills here (status "open", not queued:
//    the queue lists it and charges it as any other); one round numbered 1 fired at the
//    item's event time, lines named from the menu ("Item" unknown or unreadable), size labels as
//    requested, the opener's name for a local one, a bill from the session's rates with the
//    request's discount (none while signed out);
// 5. queued rounds: pending "ticket_add_round" (key: round id) and mirrored "add_ticket_round"
//    (key: the request's idempotency key; needs a text ticket id), in outbox order, a key seen
//    before dropped. Each round on a listed ticket, unless a line of it was fired at or after the
//    round's instant (both readable), adds its lines (numbered one above the highest round, size
//    labels neither blank nor one-size), grows the subtotal, prices the bill again (when there is
//    one) with the ticket's discount and marks the ticket queued (a round queued here; a peer's
//    mirrored round leaves the mark as it was). The discount is the server
//    record's; a queued ticket, which has none, keeps the discount of its own open command. Only
//    the lines of the server's record can show a round is there already: a round beside a queued
//    or mirrored opening of the same instant (a peer's caught up in one pass) is laid;
// 6. the customers chosen here: kv "ticket_customer:<id>" {"customer_id": id or null} replaces
//    the ticket's customer.
// Undecodable payloads are skipped; a failing menu read names lines "Item". Every line is named in
// `locale`: a synced line by its "name_translations", a queued one by its menu item's; a synced
// line's modifiers as name_modifiers_in_locale puts them.
//
// get_open_ticket (one bill by id), first answer wins:
// 1. the branch (feed_branch_id: unauthenticated "not signed in");
// 2. the branch's synced "open_ticket" rows in row order, each read as an OpenTicketView (one that
//    does not read is passed over), the first whose lower-case id equals `ticket_id` byte for byte
//    (whatever its status: a settled bill comes back "settled"), as ticket_view_here gives it;
// 3. read_open_tickets (its error returned), the first view of that id (a bill known only from
//    its queued "open_ticket" answers "queued");
// 4. nobody signed in, or a session that is not online: offline "this bill is not on this device
//    yet"; nothing is sent;
// 5. the id must read as a UUID (it goes into the request's path): else validation "ticket_id"
//    "bad uuid", nothing sent;
// 6. `fetch` (the service's copy; its error returned unchanged), as ticket_view_here gives it.
// Writes nothing and keeps nothing of the fetched copy.
//
// ticket_view_here: a record's view with the queued line voids of the outbox (a failed read is
// the store's error), the session's service-charge taxability (true signed out) and the customer
// chosen here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/models/tickets.h"
#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/ticket_views.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::feeds {

// The other names of the catalog's add-ons and of its items' optional fields, by plain name (the
// first record of a name wins): a synced line's modifiers are those plain names.
using ModifierNames = std::unordered_map<std::string, json::Value>;
ModifierNames modifier_names(store::Store& store);

// A synced line's modifiers in `locale`, as its name is (tables::name_in_locale): each plain name
// the catalog knows takes its entry for the locale, any other stays. The catalog is read into
// `names` once, at the first modifier. The one way the bills and the kitchen board name them.
void name_modifiers_in_locale(std::vector<std::string>& modifiers, store::Store& store, std::string_view locale,
                              std::optional<ModifierNames>& names);

// The number step 5 gave each round it laid on a bill, by the round's key (a round id queued here,
// a peer's request's idempotency key): the kitchen board numbers a peer's round as its bill does.
using RoundNumbers = std::map<std::string, std::int32_t, std::less<>>;

Result<std::vector<ledger::TicketView>> read_open_tickets(store::Store& store, const session::SessionSlot& session,
                                                          std::string_view locale, RoundNumbers* numbers = nullptr);

Result<std::vector<ledger::TicketView>> build_open_ticket_views(store::Store& store,
                                                                const session::SessionSlot& session,
                                                                std::span<const api::OpenTicketView> records,
                                                                std::string_view locale,
                                                                RoundNumbers* numbers = nullptr);

Result<ledger::TicketView> ticket_view_here(store::Store& store, const session::SessionSlot& session,
                                            const api::OpenTicketView& record, std::string_view locale);

// The bill lines voided here and not yet taken back by the pull: the item ids of the open
// "void_ticket_line" commands (tables::queued_line_voids: pending, inflight or dead) and those of
// the pending "lan_mirror" copies of a peer's among `pending` (store::outbox_list_pending; "op"
// "void_ticket_line"). The bills and the kitchen board both lay them over what the pull brought.
// A failed read of the open voids is the store's error.
Result<std::set<std::string>> lines_voided_here(store::Store& store, std::span<const store::OutboxEntry> pending);

// The bills taken off here and not yet back from the pull (build_open_ticket_views' step 3: a
// pending void or settle of this terminal, or a peer's mirrored one), and the ids of their rounds
// queued here (step 5's keys). The bills list leaves the bills out; the kitchen board their rounds.
struct WithdrawnBills {
  std::set<std::string, std::less<>> bills;
  std::set<std::string, std::less<>> rounds;
};
WithdrawnBills bills_withdrawn_here(std::span<const store::OutboxEntry> pending);

using OpenTicketFetch = std::function<Result<api::OpenTicketView>(std::string_view ticket_id)>;

Result<ledger::TicketView> get_open_ticket(store::Store& store, const session::SessionSlot& session,
                                           std::string_view ticket_id, std::string_view locale,
                                           const OpenTicketFetch& fetch);

}  // namespace velto::feeds
