// The one row shape of every order list (OrderSummaryView) and the sync state it carries.
//
// A row from the ledger (order_sync_state) reads the order's JSON leniently (lenient_read.h; a raw
// that does not parse gives a row of defaults, never a skipped row) and asks the outbox for the
// newest open create or settle command of the order, by its ledger key `okey`:
// | newest open command (by seq) | sync label | status shown                              |
// |------------------------------|------------|-------------------------------------------|
// | none                         | none       | JSON `status`, default "completed"        |
// | "pending" or "inflight"      | "queued"   | "voided" when the JSON says so, else label |
// | "dead"                       | "failed"   | same                                      |
// With a label the row is `unsynced` and hides `order_number` and `teller_name`; the display number
// still uses the hidden number (orders::sale_display_number with the JSON display_number,
// order_ref and device_code, each only when a non-empty text). `id` is the server id, else okey.
// `order_number` is the low 32 bits of a JSON integer; amounts count only as 64-bit integers.
//
// A row from a server order (order_summary_from_server_order) is never unsynced and always has
// its number; its `created_at` is written with its own offset, "+00:00" for UTC.
//
// Order of every list (sort_order_summaries, stable): `created_at` read as RFC 3339 newest first,
// then the rows whose time does not read; equal instants and two unreadable times by `id` bytes,
// greatest first.
//
// The lists read all their rows, each with its newest open command, in one statement under the
// store lock, then build each row and sort, still under the lock; a failed statement fails the
// whole list with internal "db: " + the database's text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/orders.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "core/ledger_ops/till_fill.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

// One row of an order list (fields in bridge order).
struct OrderSummaryView {
  std::string id;
  std::optional<std::int32_t> order_number;
  std::int64_t subtotal = 0;
  std::int64_t tax_amount = 0;
  std::int64_t total_amount = 0;
  std::string payment_method;
  std::string status;
  std::string created_at;
  bool unsynced = false;
  std::optional<std::string> teller_name;
  std::string order_type;
  std::optional<std::string> customer_name;
  bool price_flagged = false;
  std::optional<std::string> order_ref;
  std::string display_number;
  // The method of each payment leg above 0, in the sale's order, when it was split in two or more
  // (empty otherwise): the sale names each leg ("Cash + Card"), not only `payment_method`.
  std::vector<std::string> payment_legs;

  bool operator==(const OrderSummaryView&) const = default;
};

// An order list's row with the methods of its payment legs (payment_legs), which the published
// record does not carry.
struct OrderRowView {
  OrderSummaryView summary;
  std::vector<std::string> payment_legs;

  bool operator==(const OrderRowView&) const = default;
};

// The rows of a list with their payment legs.
std::vector<OrderRowView> order_rows(std::vector<OrderSummaryView> orders);

// The row of one ledger order; the caller holds the store lock and passes its connection. `order`
// is the parsed raw (null when it did not parse).
Result<OrderSummaryView> order_sync_state(sqlite::Connection& conn, std::string_view okey,
                                          std::optional<std::string_view> server_id, const json::Value& order);

OrderSummaryView order_summary_from_server_order(const api::Order& order);

void sort_order_summaries(std::vector<OrderSummaryView>& rows);

// Every ledger order of the till, sorted. Takes the store lock.
Result<std::vector<OrderSummaryView>> ledger_orders_of_till(store::Store& store, std::string_view till_id);

// Every ledger order whose create or settle command is still open in the outbox (pending,
// inflight or dead), sorted; each row has a label. Starts from the open outbox items, so its cost
// follows the queue, not the ledger. Takes the store lock.
Result<std::vector<OrderSummaryView>> unsynced_local_orders(store::Store& store);

// Every ledger order that an open void or refund of this terminal names (pending, inflight or
// dead), as its row reads here: a voided sale reads "voided" before the service has it. An item
// whose payload does not read names none. Takes the store lock.
Result<std::vector<OrderSummaryView>> orders_with_open_acts(store::Store& store);

// The orders of this terminal's current till from the ledger: validation "shift" / "no shift"
// without a current till (a current_till failure passes on); `ensure_till_ledger` runs before the
// list is read and its outcome is ignored.
Result<std::vector<OrderSummaryView>> till_orders_local(store::Store& store, const EnsureTillLedger& ensure_till_ledger);

}  // namespace velto::ledger_ops
