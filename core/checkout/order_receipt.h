// The receipt of a past sale, by order id (a server id or a local order key), for showing and
// reprinting it. What the terminal holds answers first; the cloud service is asked only for a sale
// this terminal does not hold, so receipts of local and queued sales work without a network.
//
// | source (in order)                                                   | answer                          |
// |---------------------------------------------------------------------|---------------------------------|
// | the full order held here (orders::order_detail_local: the cached   | receipt_view_of_order, with the |
// | server copy, or a ledger row with a server id and lines)            | staff notice                    |
// | the sale's own receipt snapshot ("local_receipt" of its ledger row,  | that snapshot, voided when the  |
// | ledger_ops::stored_order_receipt), queued void laid over            | row is; no staff notice added   |
// | the service: GET "/orders/{id}" (orders::api_get_order; the id is   | receipt_view_of_order, with the |
// | one path segment whatever it holds)                                  | staff notice                    |
// An order's receipt names its methods by their labels in the locale: each payment row, and the
// payment label, which names every leg above 0 ("Cash + Card", or the one leg's method), else the
// sale's method. A receipt built from the full order prints what the sale's first receipt printed:
// the tax rate and payment rows of its snapshot when this terminal charged it, else the order's
// own tax rate, else (a record that names none, as from a peer or the service) the branch's rate
// from the session.
// The staff notice is "staff_pool.old_server" in the locale when kv "staff_old_server:" + the id
// holds text; a failed read counts as none. Store failures and the service's errors pass through
// unchanged (offline: the sale is not on this device yet). Reads only; the store lock is never held
// across the request.
//
// receipt_view_of_order: the order's display lines (ledger_ops::order_display_lines: combos with
// their parts, staff-drink and reward badges) and deals given to delivery::receipt_view_from_order,
// the one receipt of a fetched order.
#pragma once

#include <string_view>

#include "api/models/orders.h"
#include "api/models/receipts.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::checkout {

api::ReceiptView receipt_view_of_order(const api::OrderFull& order, std::string_view locale);

Result<api::ReceiptView> load_order_detail(store::Store& store, const session::SessionSlot& session,
                                           const net::NetState& net, std::string_view order_id,
                                           std::string_view locale);

}  // namespace velto::checkout
