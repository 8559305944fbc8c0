#include "core/tables/open_tickets.h"

#include <algorithm>
#include <utility>

#include "core/store/names.h"
#include "core/store/sync_rows.h"

namespace velto::tables {

std::vector<api::OpenTicketView> open_tickets_from_rows(store::Store& store, std::string_view branch_id) {
  std::vector<api::OpenTicketView> open;
  for (const json::Value& row : store::sync_rows_read_type(store, branch_id, store::op::open_ticket)) {
    auto ticket = json::from_value<api::OpenTicketView>(row);
    if (ticket && ticket->status == "open") open.push_back(std::move(*ticket));
  }
  std::ranges::stable_sort(open, {}, [](const api::OpenTicketView& t) { return std::pair(t.opened_at.unix_seconds, t.opened_at.nanos); });
  return open;
}

std::vector<api::OpenTicketView> cached_open_tickets(store::Store& store, const session::SessionSlot& session) {
  auto branch = session.branch_id();
  if (!branch) return {};
  return open_tickets_from_rows(store, *branch);
}

}  // namespace velto::tables
