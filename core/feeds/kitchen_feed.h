// The kitchen board: the branch's synced kitchen tickets, the tickets LAN peers announced that the
// sync has not brought yet (kv "cache:kds:lan") and the bumps still queued here, ordered for the
// cooks.
//
// read_kitchen_tickets(station):
// 1. the branch (feed_branch_id);
// 2. a station text that reads as a UUID filters the synced tickets to those with an unbumped line
//    of that station (all their lines kept); any other text ("" included) shows every station;
// 3. synced rows of type "kitchen_ticket": a row whose "closed_at" is set, that does not read as
//    api::KitchenTicketView, or whose status is "voided" is left out; the rest become
//    tables::KdsTicketView (ids lower-case, "created_at" at its own offset with "+00:00" for zero,
//    line name "Item" unless a text, in `locale` by its "name_translations" as a bill line is
//    named (tables::synced_line_name), and by the menu's entry of its "menu_item_id" when the
//    menu of the board's language has one (tables::name_kitchen_line), size
//    labels neither blank nor one-size, text modifiers (one that is the plain name of a cached
//    add-on, "catalog:addons", or of an item's optional field, "catalog:menu_items", named in
//    `locale` from that record's "name_translations" as the line is, tables::name_in_locale; the
//    catalog read once, when a line first has one), text notes, the combo tag when "combo" is an
//    object with a text "line_id"); a line is voided when its order line says so ("voided" true:
//    the service's word) or names a bill line ("line_id") voided here (lines_voided_here: a void
//    queued on this terminal, dead ones too, or a peer's mirrored one); a ticket of source type
//    "open_ticket" whose source is a bill settled or voided here and not yet back from the pull,
//    or one of its rounds queued here (bills_withdrawn_here), is left out too;
// 4. the LAN cache, read, pruned of every ticket the sync has (shown or not: one the service
//    closed, voided or another station holds does not live on from a peer's copy) and written
//    back in ONE store transaction, so a ticket a peer announces meanwhile is never lost; its
//    remaining tickets (not "voided", not of such a bill: print::kitchen_uuid of the bill's id or
//    of one of its rounds queued here, not station-filtered) follow; a failed prune is ignored (the
//    cache as read is still shown, less the synced ones). A LAN ticket's lines carry the names
//    they were sent with; while the peer's command of its round waits here (a pending or inflight
//    "lan_mirror" of "fire_open_ticket" or "add_ticket_round"; the ticket is print::kitchen_uuid of
//    its request's key) they are named from the menu by what the request sent them for
//    (tables::name_kitchen_ticket), else left as sent, and an added round a peer announced
//    unnumbered (round 0) takes the number the bills list gives that round here
//    (read_open_tickets' RoundNumbers, read once, at the first such ticket; kept 0 when the bills
//    cannot be read or do not hold it);
// 5. the pending "bump_kitchen"/"unbump_kitchen" items ({"item_id"}): the last one per line wins;
//    a ticket a bump or a void of step 3 touched takes the kitchen's word for its lines
//    (rules::kitchen_ticket_status: "ready" when every line still to cook is bumped, else
//    "firing"; a "voided" ticket keeps its word), and one left with nothing to cook leaves the
//    board; an unreadable outbox means no bumps and no voids;
// 6. not-"ready" first, then by "created_at" as an instant (texts in different offsets order by
//    time; an unreadable time after readable ones, by text), stable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/kitchen_ticket.h"

namespace velto::feeds {

// Where the board finds the menu of its language: loaded from the slot (menu::load_menu_items,
// built there when none is) at most once per read, and only when a line names what it was sent
// for. None, or a menu that cannot be loaded, names nothing from it.
struct KitchenMenu {
  menu::MenuSlot& slot;
  menu::MenuSources sources;
};

Result<std::vector<tables::KdsTicketView>> read_kitchen_tickets(store::Store& store,
                                                                const session::SessionSlot& session,
                                                                const std::optional<std::string>& station,
                                                                std::string_view locale,
                                                                const KitchenMenu* menu = nullptr);

}  // namespace velto::feeds
