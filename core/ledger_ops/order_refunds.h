// The refunds of one order and of one till, as the refund screens list them.
//
// An order's refunds come from the ledger when the order is on this terminal (found by server id
// or local key); the service is not asked then, even online. Otherwise, online, the service's
// answer (GET /refunds/order/{id} under bounded_server_call) with this terminal's unsent refund
// commands laid over it; offline, offline "this sale is not on this device yet — its refunds need
// a connection". A till's refunds always come from the ledger.
//
// | RefundView field | ledger row (lenient JSON)        | service refund        | queued refund_order command     |
// |------------------|----------------------------------|------------------------|---------------------------------|
// | id               | server id, else rkey             | its id                 | the outbox item's id            |
// | order_id         | `order_id`                       | its order id           | the view's order id             |
// | amount           | `amount`                         | its amount             | the request's amount            |
// | method           | `method`                         | its method             | the request's method            |
// | is_cash          | `is_cash`                        | its cash flag          | the cached method's cash flag   |
// | reason           | `reason`                         | its reason             | the request's reason word       |
// | note             | `note` when not blank (kept untrimmed), the same rule for all three          |
// | issued_at        | `issued_at`                      | its time ("+00:00")    | the item's event_at             |
// | issued_by_name   | `issued_by_name`                 | its issuer's name      | the signed-in staff member      |
// | lines            | `lines` elements                 | its lines              | the request's lines             |
// | pending          | an open outbox item of the refund| false                  | true                            |
// A queued refund counts like any other: its lines lower what can still be refunded, its amount
// (and, for a cash method, its cash) adds to what was refunded. Its reason is the request's word
// ("customer_request", ...), as the ledger and the service write it. A queued payload that does
// not decode is left out; a failed outbox listing leaves the service's view as it is.
//
// Sums are saturated at the 64-bit range; `refundable_remaining` is never below 0. Order of an
// order's refunds: oldest `issued_at` first, unreadable times first; of a till's: newest first,
// unreadable last; ties keep the order of `ledger_refunds_where` (issued_at text, then rows).
//
// The ledger reads hold the store lock for all their statements (one outbox query per refund);
// the service call holds no lock. Failed statements are internal "db: " + the database's text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/refunds.h"
#include "base/error.h"
#include "core/ledger/rows.h"
#include "core/net/bounded_call.h"
#include "core/store/store.h"

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::ledger_ops {

inline constexpr std::string_view kRefundsNeedConnection =
    "this sale is not on this device yet — its refunds need a connection";

struct RefundLineView {
  std::string order_item_id;
  std::string item_name;
  std::int32_t quantity = 0;
  std::int64_t amount = 0;
  bool restock = false;

  bool operator==(const RefundLineView&) const = default;
};

struct RefundView {
  std::string id;
  std::string order_id;
  std::int64_t amount = 0;
  std::string method;
  bool is_cash = false;
  std::string reason;
  std::optional<std::string> note;
  std::string issued_at;
  std::string issued_by_name;
  std::vector<RefundLineView> lines;
  bool pending = false;

  bool operator==(const RefundView&) const = default;
};

struct OrderRefundsView {
  std::string order_id;
  std::string order_status;
  std::int64_t total_amount = 0;
  std::int64_t refunded_amount = 0;
  std::int64_t refunded_cash = 0;
  std::int64_t refundable_remaining = 0;
  std::vector<RefundView> refunds;

  bool operator==(const OrderRefundsView&) const = default;
};

struct TillRefundsView {
  std::string till_id;
  std::int64_t refund_count = 0;
  std::int64_t refunded_total = 0;
  std::int64_t refunded_cash = 0;
  std::vector<RefundView> refunds;

  bool operator==(const TillRefundsView&) const = default;
};

// Which column of `ledger_refunds` selects the rows.
enum class RefundsOf : std::uint8_t { order, till };

// The `ledger_refunds` rows whose order_id (or till_id) is `id`, in `issued_at` text order; the
// caller holds the store lock.
Result<std::vector<RefundView>> ledger_refunds_where(ledger::LedgerConn db, RefundsOf column, std::string_view id);

// None when the order is not in the ledger.
Result<std::optional<OrderRefundsView>> order_refunds_local(store::Store& store, std::string_view order_id);

// What this terminal knows of a sale it holds, for a refund's ceiling and a void's check: the
// order's status, what is still refundable (the order_refunds_local figure: its total_amount less
// every refund row it holds, queued here or from the service, never below 0; none when the record
// has no total_amount) and how many such refund rows there are. None when the sale is not in the
// ledger. The caller holds the store lock.
struct KnownRefundable {
  std::string order_status;
  std::optional<std::int64_t> remaining;
  std::size_t refunds = 0;  // the refund rows it holds of the sale

  bool operator==(const KnownRefundable&) const = default;
};
Result<std::optional<KnownRefundable>> known_refundable(ledger::LedgerConn db, std::string_view order_id);

Result<TillRefundsView> till_refunds_local(store::Store& store, std::string_view till_id);

OrderRefundsView order_refunds_from_server(const api::OrderRefunds& refunds);

// The view with this terminal's open refund_order commands of its order appended (pending).
OrderRefundsView add_queued_refunds(store::Store& store, const session::SessionSlot& session, OrderRefundsView view);

// The refunds of one order (see the file comment). Waits for the service on the caller's thread.
Result<OrderRefundsView> order_refunds(store::Store& store, const session::SessionSlot& session,
                                       const net::NetState& net, std::string_view order_id,
                                       std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto::ledger_ops
