/*
 * Records which customer an order or ticket belongs to, in a local link and, for orders, as an
 * outbox item for the service. attach_customer checks the session and finds the order's key, then
 * hands over to queue_order_customer, which writes the item and the link in one store transaction.
 * reconcile_settle_customer goes through the same function when a server order comes back without
 * the customer linked here. rekey_ticket_customer touches only the local link and queues nothing.
 */
#include "core/customers/attach_customer.h"

#include <algorithm>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "base/uuid.h"
#include "core/customers/customer_directory.h"
#include "core/customers/customer_links.h"
#include "core/ledger/rows.h"
#include "core/obs/report.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "rules/text.h"

namespace velto::customers {

namespace {

// Highest open outbox seq among the ids, or nullopt when none is open: open seqs 4 and 9 give 9.
// Empty ids are skipped, so a caller can pass an empty string for a dependency that doesn't apply.
// The first failed lookup ends the search with its error.
Result<std::optional<std::int64_t>> largest_open_seq(store::Store& store, std::initializer_list<std::string> ids) {
  std::optional<std::int64_t> largest;
  for (const std::string& id : ids) {
    if (id.empty()) continue;
    auto seq = store::outbox_open_seq_of(store, id);
    if (!seq) return fail(std::move(seq.error()));
    if (*seq && (!largest || **seq > *largest)) largest = **seq;
  }
  return largest;
}

}  // namespace

// The id is built from the order key alone, so a later change for the same order finds the item
// queued earlier: key "o1" gives "attach:o1" each time.
std::string attach_command_id(std::string_view order_key) { return "attach:" + std::string(order_key); }

// A null customer_id is a change too: it is sent as JSON null and stored as a link without a
// customer. The result is read after the commit and tells whether an item under the order's own
// attach id is still open.
Result<bool> queue_order_customer(store::Store& store, const session::OpStamp& stamp, const DateTime& event_at,
                                  std::string_view order_key, const std::optional<std::string>& customer_id) {
  const std::string attach_id = attach_command_id(order_key);
  // An entry holds a single dependency, so it waits on the latest open item among the order, its
  // settle and the customer's own item.
  auto depends = largest_open_seq(store, {std::string(order_key), std::string(order_key) + ":settle",
                                          customer_id ? "customer:" + *customer_id : std::string()});
  if (!depends) return fail(std::move(depends.error()));

  json::Object payload;
  payload.set("customer_id", customer_id ? json::Value(*customer_id) : json::Value(nullptr));
  payload.set("order_id", json::Value(order_key));
  // Each change its own key (the id stays the order's): the service applies a second customer
  // named for the sale after the first was delivered, and one item sent again once.
  store::NewOutboxEntry entry{.id = attach_id,
                              .op_type = std::string(store::op::attach_customer),
                              .idempotency_key = attach_id + ":" + Uuid::v4().to_string(),
                              .payload = json::to_string(json::Value(std::move(payload))),
                              .event_at = event_at.to_rfc3339(),
                              .depends_on_seq = *depends,
                              .entity_type = "order_customer",
                              .entity_id = std::string(order_key)};
  // Stamped before the transaction so that the copy made for an item in flight carries the same
  // stamp.
  session::stamp_entry(entry, stamp);

  auto written = store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        sqlite::Connection& conn = locked.conn();
        // Clears a delivered item, so the new change does not meet a finished row with its own id.
        if (auto d = conn.execute("DELETE FROM outbox WHERE id=?1 AND status='acked'", attach_id); !d) {
          return fail(sqlite::to_velto_error(d.error()));
        }
        // An item already in flight is left as it is; the new change goes in as a row of its own,
        // with a unique id, and waits for it.
        auto inflight =
            conn.query_optional<std::int64_t>("SELECT seq FROM outbox WHERE id=?1 AND status='pending' AND seq IN " VELTO_OUTBOX_FLYING, attach_id);
        if (!inflight) return fail(sqlite::to_velto_error(inflight.error()));
        if (*inflight) {
          store::NewOutboxEntry second = entry;
          second.id = attach_id + ":" + Uuid::v4().to_string();
          second.idempotency_key = second.id;
          // The later of the two dependencies wins: 7 with 9 in flight gives 9, and no dependency
          // with 9 in flight also gives 9.
          second.depends_on_seq = std::max(entry.depends_on_seq.value_or(**inflight), **inflight);
          if (auto q = store::outbox_insert(locked, second); !q) return fail(std::move(q.error()));
        } else {
          // An item of this id still pending or dead takes the new change and its new dependency.
          auto q = store::outbox_insert_or_repend(locked, entry);
          if (!q) return fail(std::move(q.error()));
          if (q->outcome == store::Repend::repended) {
            auto u = conn.execute("UPDATE outbox SET depends_on_seq=?2 WHERE seq=?1", q->seq, entry.depends_on_seq);
            if (!u) return fail(sqlite::to_velto_error(u.error()));
          }
        }
        // Written in the same transaction as the item, so a failure here also undoes the queued
        // change and the two cannot disagree.
        if (auto l = write_order_customer_link_on(conn, order_key, CustomerLink{customer_id}, entry.event_at); !l) {
          return l;
        }
        views = store::views_for_op_type(store::op::attach_customer);
        return {};
      });
  if (!written) return fail(std::move(written.error()));
  auto open = store::outbox_open_seq_of(store, attach_id);
  if (!open) return fail(std::move(open.error()));
  return open->has_value();
}

// The capability is checked before the store is read. An order id that is blank after trimming is
// a validation error, and an id with no ledger key is used as the key itself.
Result<bool> attach_customer(store::Store& store, const session::SessionSlot& session, const session::OpStamp& stamp,
                             const DateTime& event_at, std::string_view order_id,
                             const std::optional<std::string>& customer_id) {
  if (auto allowed = require_customer_capability(session, kAttachCapability); !allowed) return fail(allowed.error());
  const std::string id(rules::trim_white_space(order_id));
  if (id.empty()) return fail(VeltoError::validation("order_id", "no order to attach to"));
  auto key = ledger::find_ledger_order_key(store, id);
  if (!key) return fail(std::move(key.error()));
  return queue_order_customer(store, stamp, event_at, key->value_or(id),
                              rules::opt_text_owned(rules::view_of(customer_id)));
}

// Queues the linked customer again only if the server order has no string customer_id and no
// attach item is known to be open. A customer named by the server is left alone, even if it
// differs from the link. Errors from queueing are reported, not returned, so the caller carries
// on.
void reconcile_settle_customer(store::Store& store, const session::OpStamp& stamp, const DateTime& event_at,
                               std::string_view order_key, const json::Value& server_order) {
  auto link = read_order_customer_link(store, order_key);
  if (!link || !*link || !(*link)->customer_id) return;
  if (const json::Value* id = server_order.find("customer_id"); id != nullptr && id->is_string()) return;
  if (auto open = store::outbox_open_seq_of(store, attach_command_id(order_key)); open && *open) return;
  if (auto queued = queue_order_customer(store, stamp, event_at, order_key, (*link)->customer_id); !queued) {
    obs::report_background_error("customers.reconcile_settle", obs::ReportLevel::warning, queued.error().display());
  }
}

// Moves the link from the client's ticket id to the server's; without a link there is nothing to
// do. A missing sync_seq is stored as 0, and a failed move is only reported.
void rekey_ticket_customer(store::Store& store, const Clock& clock, std::string_view client_ticket_id,
                           std::string_view server_ticket_id, std::optional<std::int64_t> sync_seq) {
  auto link = read_ticket_customer_link(store, client_ticket_id);
  if (!link || !*link) return;
  auto moved =
      store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
        // Delete comes before write: if both ids were equal, the other order would remove the link
        // just written. Sharing a transaction keeps the old link if the write fails.
        if (auto d = delete_ticket_customer_link_on(locked.conn(), client_ticket_id); !d) return d;
        return write_ticket_customer_link_on(locked.conn(), server_ticket_id, **link, sync_seq.value_or(0),
                                             store::utc_stamp(clock));
      });
  if (!moved) {
    obs::report_background_error("customers.rekey_ticket_customer", obs::ReportLevel::warning, moved.error().display());
  }
}

}  // namespace velto::customers
