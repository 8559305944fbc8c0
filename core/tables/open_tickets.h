// The branch's open bills (open tickets) as the synced "open_ticket" rows hold them.
//
// open_tickets_from_rows reads the branch's rows of type "open_ticket" (store::sync_rows_read_type:
// an unreadable table counts as none), reads each as an api::OpenTicketView (a row that does not
// read is left out), keeps those whose status is exactly "open" and sorts them by `opened_at`,
// earliest instant first; equal times keep the rows' order (by id). cached_open_tickets is the same
// for the signed-in session's branch: empty while nobody is signed in or the session has no branch.
// Neither fails. The store lock is held for the one select only.
//
// The view of one synced ticket (open_ticket_view_from_record):
// 1. one line per item, in item order (ticket_line_from_item);
// 2. a line not already voided whose id is among the queued line voids is marked voided and its
//    total counted as voided (a line voided on the server and queued here counts once);
// 3. subtotal = the record's less the voided total, never below 0 (summed wide);
// 4. bill: none without the record's; the stored one (amounts widened, an unset service-charge
//    taxability taken from the caller's default) when nothing was voided here; otherwise priced
//    again (ledger::ticket_bill_for_subtotal) for the new subtotal with the stored rates and flags,
//    the record's discount (its type with its value) and no waiver;
// 5. ready only while the status is "open"; an empty opened-by name is none.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/tickets.h"
#include "base/error.h"
#include "core/ledger/ticket_views.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/store/store_lock.h"

namespace velto::tables {

std::vector<api::OpenTicketView> open_tickets_from_rows(store::Store& store, std::string_view branch_id);

std::vector<api::OpenTicketView> cached_open_tickets(store::Store& store, const session::SessionSlot& session);

// The table bill `ticket_id` sits at while this terminal holds it open, on the held lock: its synced
// record's "table_id" while that record's status is "open"; without a record, the table named by the
// command that fired it, pending or inflight here ("open_ticket") or a peer's mirrored here
// ("lan_mirror" of "fire_open_ticket", whose request's idempotency key is the bill's id). None for a
// bill at no table, one the service already closed (a peer's old command offered again later must
// not mark a table a new party sits at), or one not known here.
std::optional<std::string> ticket_table_here(const store::StoreLock& locked, std::string_view ticket_id);

// The "item_id" of every pending, inflight or dead "void_ticket_line" command, read in sequence
// order (a payload that does not read is skipped); a failed outbox read is the store's error.
Result<std::set<std::string>> queued_line_voids(store::Store& store);

// One line of a synced ticket: its "line" object gives name ("Item" unless a text), qty (a whole
// number held to the 32-bit range, else 1), size label (a text that is neither blank nor the
// one-size label, untrimmed), modifiers (its text elements) and combo ("combo" true, or
// "line_kind" "combo"); the round's fire time as RFC 3339 text. A queued void does not show here.
// With a locale the name is the line's "name_translations" entry for it, as the catalog's records
// carry theirs (rules::pick_translation), the plain "name" standing in; without one, "name" as
// stored (the ledger and the metrics keep that).
ledger::TicketLineView ticket_line_from_item(const api::OpenTicketItemView& item);
ledger::TicketLineView ticket_line_from_item(const api::OpenTicketItemView& item, std::string_view locale);

// A name in `locale` from the other names a record carries beside it (its "name_translations"
// value, rules::pick_translation), `plain` standing in; without a locale or other names, `plain`.
// The one way a synced line (synced_line_name) and the kitchen board's add-ons are named.
std::string name_in_locale(std::string plain, const json::Value* translations, std::optional<std::string_view> locale);

// The name of a synced line from its "line" object, the one way bills and the kitchen board name
// one: its text "name" (else `fallback`), and with a locale its "name_translations" entry for it
// (name_in_locale), that name standing in.
std::string synced_line_name(const json::Object& fields, std::string_view fallback,
                             std::optional<std::string_view> locale);

// The view of a synced record with the queued line voids applied (see the file comment).
// `default_service_charge_taxable` stands where the stored bill leaves the flag unset. With a
// `locale` the lines are named in it (ticket_line_from_item).
ledger::TicketView open_ticket_view_from_record(const api::OpenTicketView& record, bool not_yet_synced,
                                                const std::set<std::string>& queued_voids,
                                                bool default_service_charge_taxable,
                                                std::optional<std::string_view> locale = std::nullopt);

// The total of one requested line before the service priced it: quantity x unit price (0 without
// one); for a combo quantity x the sum over its picks of share + pick quantity x (add-ons +
// surcharge), quantities below 2 counting 1, the item's own unit price unused. Wide products,
// held at the 64-bit limits. The checkout's queued tickets and the bills list share it.
std::int64_t order_item_input_total(const api::OrderItemInput& item);

}  // namespace velto::tables
