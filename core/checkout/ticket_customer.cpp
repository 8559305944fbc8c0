#include "core/checkout/ticket_customer.h"

#include "base/json/json.h"
#include "base/uuid.h"
#include "core/customers/customer_directory.h"
#include "core/customers/customer_links.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/tables/open_tickets.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

// The bill's "ticket-customer:" commands: the item id itself, or it followed by ":" and more (the
// exact-prefix form of customers::delete_unsent_ticket_customer_commands_on).
constexpr std::string_view kOfBill = "(id=?1 OR substr(id, 1, length(?1) + 1) = ?1 || ':')";

std::optional<std::int64_t> later(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

Result<void> run(const store::StoreLock& locked, const std::string& sql, std::string_view id) {
  if (auto r = locked.conn().execute(sql, id); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

std::string of_bill(std::string_view head, std::string_view tail) {
  return std::string(head) + std::string(kOfBill) + std::string(tail);
}

// Folds the customer into the bill's own unsent "open_ticket" command; false when there is none
// to fold into (no such item, a payload that is not JSON, or no object "request").
Result<bool> fold_into_open_ticket(const store::StoreLock& locked, std::string_view bill_id,
                                   const std::optional<std::string>& customer,
                                   std::optional<std::int64_t> customer_seq) {
  auto row = locked.conn().query_optional<std::int64_t, std::string, std::optional<std::int64_t>>(
      "SELECT seq, payload, depends_on_seq FROM outbox WHERE id=?1 AND op_type=?2 AND status IN ('pending','dead') "
      "AND seq NOT IN " VELTO_OUTBOX_FLYING,
      bill_id, store::op::open_ticket);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (!*row) return false;
  auto& [seq, payload_text, depends] = **row;
  auto payload = json::parse(payload_text);
  if (!payload || !payload->is_object()) return false;
  json::Value* request = payload->as_object()->find("request");
  if (!request || !request->is_object()) return false;
  if (customer) {
    request->set("customer_id", *customer);
  } else {
    request->as_object()->erase("customer_id");
  }
  if (auto r = locked.conn().execute("UPDATE outbox SET payload=?2, depends_on_seq=?3 WHERE seq=?1", seq,
                                     json::to_string(*payload), later(depends, customer_seq));
      !r)
    return fail(sqlite::to_velto_error(r.error()));
  return true;
}

}  // namespace

Result<void> set_ticket_customer(store::Store& store, const session::SessionSlot& session, std::string_view bill_id,
                                 const std::optional<std::string>& customer_id, const DateTime& now,
                                 std::int64_t skew_secs) {
  if (auto allowed = customers::require_customer_capability(session, customers::kAttachCapability); !allowed)
    return allowed;
  const std::string bill(rules::trim_white_space(bill_id));
  if (bill.empty()) return fail(VeltoError::validation("ticket_id", "no bill to attach to"));
  std::optional<std::string> customer;
  if (customer_id && !rules::trim_white_space(*customer_id).empty())
    customer = std::string(rules::trim_white_space(*customer_id));

  std::optional<std::int64_t> customer_seq;
  if (customer) {
    auto seq = store::outbox_open_seq_of(store, "customer:" + *customer);
    if (!seq) return fail(std::move(seq.error()));
    customer_seq = *seq;
  }
  const std::string event_at = now.to_rfc3339();
  // Whether the server's copy of the bill names no customer (a bill not among the synced ones is
  // taken to name one, so clearing it is always sent).
  // The one synced row of the bill is read, not the branch's every open bill (a sync call on
  // the UI's thread).
  bool server_has_none = false;
  if (auto branch = session.branch_id()) {
    auto row = store::sync_row_by_id(store, *branch, store::op::open_ticket, bill);
    if (row && *row) {
      auto ticket = json::from_value<api::OpenTicketView>(**row);
      if (ticket && ticket->status == "open") server_has_none = !ticket->customer_id.has_value();
    }
  }

  json::Object payload;
  payload.set("customer_id", customer ? json::Value(*customer) : json::Value());
  payload.set("ticket_id", bill);
  const session::OpStamp stamp = session::op_stamp(session, skew_secs);
  store::NewOutboxEntry item;
  item.id = customers::ticket_customer_command_id(bill);
  item.op_type = std::string(store::op::set_ticket_customer);
  // Each change its own key (the id stays the bill's): the service applies a second customer named
  // for the bill after the first was delivered, and one item sent again once.
  item.idempotency_key = item.id + ":" + Uuid::v4().to_string();
  item.payload = json::to_string(json::Value(std::move(payload)));
  item.event_at = event_at;
  item.user_id = stamp.user_id;
  item.clock_offset_ms = stamp.clock_offset_ms;
  auto bill_seq = store::outbox_open_seq_of(store, bill);
  if (!bill_seq) return fail(std::move(bill_seq.error()));
  item.depends_on_seq = later(*bill_seq, customer_seq);

  const customers::CustomerLink link{customer};

  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        if (auto r = customers::write_ticket_customer_link_on(locked.conn(), bill, link, std::nullopt, event_at); !r)
          return r;
        auto folded = fold_into_open_ticket(locked, bill, customer, customer_seq);
        if (!folded) return fail(std::move(folded.error()));
        // After a fold the server learns the choice from the bill's own command.
        const bool server_learns_none = *folded || server_has_none;
        const auto drop_unsent = [&]() -> Result<void> {
          auto n = customers::delete_unsent_ticket_customer_commands_on(locked.conn(), bill);
          if (!n) return fail(std::move(n.error()));
          return {};
        };
        if (*folded) {
          if (auto r = drop_unsent(); !r) return r;
        } else {
          if (auto r = run(locked, of_bill("DELETE FROM outbox WHERE ", " AND status='acked'"), item.id); !r)
            return r;
          auto inflight = locked.conn().query_one<std::optional<std::int64_t>>(
              of_bill("SELECT MAX(seq) FROM outbox WHERE ", " AND status='pending' AND seq IN " VELTO_OUTBOX_FLYING), item.id);
          if (!inflight) return fail(sqlite::to_velto_error(inflight.error()));
          if (*inflight) {
            if (auto r = drop_unsent(); !r) return r;
            store::NewOutboxEntry copy = item;
            copy.id = item.id + ":" + Uuid::v4().to_string();
            copy.idempotency_key = copy.id;
            copy.depends_on_seq = later(item.depends_on_seq, *inflight);
            if (auto r = store::outbox_insert(locked, copy); !r) return fail(std::move(r.error()));
          } else if (customer || !server_has_none) {
            auto queued = store::outbox_insert_or_repend(locked, item);
            if (!queued) return fail(std::move(queued.error()));
            if (auto r = locked.conn().execute(
                    "UPDATE outbox SET depends_on_seq=?2 WHERE seq=?1 AND status='pending' AND seq NOT IN " VELTO_OUTBOX_FLYING, queued->seq,
                    item.depends_on_seq);
                !r)
              return fail(sqlite::to_velto_error(r.error()));
          } else {
            if (auto r = drop_unsent(); !r) return r;
          }
        }
        if (!customer && server_learns_none) {
          if (auto r = customers::delete_ticket_customer_link_on(locked.conn(), bill); !r) return r;
        }
        views = store::views_for_op_type(item.op_type);
        return {};
      });
}

}  // namespace velto::checkout
