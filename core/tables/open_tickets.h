// The branch's open bills (open tickets) as the synced "open_ticket" rows hold them.
//
// open_tickets_from_rows reads the branch's rows of type "open_ticket" (store::sync_rows_read_type:
// an unreadable table counts as none), reads each as an api::OpenTicketView (a row that does not
// read is left out), keeps those whose status is exactly "open" and sorts them by `opened_at`,
// earliest instant first; equal times keep the rows' order (by id). cached_open_tickets is the same
// for the signed-in session's branch: empty while nobody is signed in or the session has no branch.
// Neither fails. The store lock is held for the one select only.
#pragma once

#include <string_view>
#include <vector>

#include "api/models/tickets.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::tables {

std::vector<api::OpenTicketView> open_tickets_from_rows(store::Store& store, std::string_view branch_id);

std::vector<api::OpenTicketView> cached_open_tickets(store::Store& store, const session::SessionSlot& session);

}  // namespace velto::tables
