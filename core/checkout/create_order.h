// create_order_from_cart: charging a sale (the bridge call `checkout`). A cart becomes one local
// command: the order row with its receipt snapshot, the staff-drink rows and one queued
// "create_order" item, written in ONE immediate store transaction together with the day's order
// number, the completion of the held order the cart came from and the cart's reset. Nothing in that
// transaction touches the network; a sale without rewards needs no network at all.
//
// Before the transaction, in order (each refusal writes nothing):
//   session          unauthenticated "not signed in"; validation branch_id "session has no branch"
//   till             validation "shift" / "no open shift" (no current till, or not open)
//   customer         the customer reconciliation may replace the customer and loyalty member ids
//   rewards          only with redemptions: the loyalty check (it may wait on the network)
//   availability     the chosen method, each split leg's and the tip's, when the catalog has it
//                    active but the branch does not offer it: "payment_method" / "payment method
//                    not available here"
//   staff drinks     the re-pricing of the cart's staff drinks; a notice refuses with "staff_drink"
//                    and the notice's text (the cart keeps the re-priced lines); once the order is
//                    built, a sale with staff drinks reads the pool (settings, business date)
// Then the cart lock is taken (after the loyalty wait: no lock spans a network wait) and held to the
// commit: the cart is read, the order built (order_builder.h) and the discount decided (the approval
// rule reads through the store lock, so this runs before the write transaction; no cart change can
// come between, as every cart change takes the cart lock); then one immediate transaction takes the
// day's number (order_ref.h), records the approval as spent and writes everything. A second charge
// of the same cart waits for the lock and then finds the cart empty ("cart is empty"): one sale,
// never two. A crash before the commit leaves nothing; after it, the sale and the emptied cart.
//
// The queued item: id = idempotency key = the order's local id; "create_order"; the payload
// {"request", "device"?, "started_by"?, "approval"?}; event time = the creation time; dependency =
// the later open item of the till's own command and of the customer's creation ("customer:" + id);
// the payload's approval: the discount's, replaced by the owner's when another user started the
// cart, else the approval of the first staff-drink line that carries one;
// the signed-in user and the clock offset in milliseconds; till; entity "order" / the local id.
//
// Once the transaction has committed the sale is done: what follows (LAN notices, the outbox
// drain, the queued flag) cannot turn it into an error, so the cashier is never invited to charge
// twice. The reply is the sale's receipt with the teller's name and the notices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/receipts.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "core/checkout/checkout_input.h"
#include "core/cart/cart_lock.h"
#include "core/checkout/order_builder.h"
#include "core/session/session.h"
#include "core/store/store_lock.h"
#include "rules/discount.h"
#include "rules/staff_comp.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::checkout {

using TableId = std::optional<std::string>;

// The staff pool as a sale's staff-drink rows read it: the branch's pool settings and its business
// date ("YYYY-MM-DD" in the branch's zone).
struct StaffPoolFacts {
  rules::StaffPoolSettings settings;
  std::string business_date;
};

// The staff-drink rows of a sale and the pool's day after them (none: the sale has no staff drink).
struct StaffDrinkRecords {
  std::vector<json::Value> rows;
  std::optional<rules::StaffPoolDay> day;
};

// The pieces of a charge that belong to other areas (the cart store, held orders, loyalty,
// customers, approvals, the LAN). Those marked "held lock" run inside the sale's transaction and
// must not take the store lock again. An empty function is a step that does nothing.
struct ChargeSeams {
  // held lock: the context's cart as the builder reads it.
  std::function<Result<CartForSale>(const store::StoreLock&, const TableId&)> read_cart;
  // held lock: empties the context's cart, adding the views it changes.
  std::function<Result<void>(const store::StoreLock&, const TableId&, std::vector<std::string>&)> clear_cart;
  // held lock: completes the held order the cart was resumed from (nothing when none), adding views;
  // an error (that order was closed already) refuses the sale.
  std::function<Result<void>(const store::StoreLock&, const TableId&, std::vector<std::string>&)> complete_held_order;
  // Under the cart lock, outside the store lock: the discount act's decision; the approval it
  // passed with, or none when the act needs none; a refusal is the forbidden error on "discount".
  std::function<Result<std::optional<api::ApprovalView>>(const TableId&, const rules::CapabilityRequest&)>
      check_discount;
  // held lock: records the approval the discount passed with as spent on this cart's act.
  std::function<Result<void>(const store::StoreLock&, const TableId&, const api::ApprovalView&)>
      record_discount_approval;
  // held lock: who started the cart when that is another user than the signed-in one (kept as the
  // payload's "started_by"), with that user's approval (it replaces the discount's).
  std::function<Result<std::optional<std::pair<std::string, std::optional<api::ApprovalView>>>>(
      const store::StoreLock&, const TableId&)>
      cart_owner_stamp;
  // Under the cart lock, outside the store lock, only for a sale with staff drinks: the staff pool
  // (empty function: a pool that is off, dated by the sale's creation time); an error refuses.
  std::function<Result<StaffPoolFacts>()> staff_pool;
  // The customer and loyalty member of the sale, reconciled: (customer id, loyalty member id).
  std::function<Result<std::pair<std::optional<std::string>, std::optional<std::string>>>(
      const std::optional<std::string>&, const std::optional<std::string>&)>
      reconcile_customer;
  // The loyalty check of the redemptions (may wait on the network). Required when there are
  // redemptions: without it a reward is refused as offline.
  std::function<Result<void>(const CheckoutInput&, const TableId&)> check_rewards;
  // Whether the branch offers a method the catalog has active (empty: every method is offered).
  std::function<Result<bool>(std::string_view method_id)> offered_here;
  // The re-pricing of the cart's staff drinks: the first notice when one was dropped.
  std::function<Result<std::optional<std::string>>(const TableId&)> reprice_staff_drinks;
  // The LAN notice of each staff-drink row; not awaited. A seam: the LAN peers are another subsystem,
  // which binds it; until then it is empty and the charge announces nothing.
  std::function<void(std::string_view topic, std::string_view event, const json::Value& data)> lan_notice;
};

// What a charge takes of the core, read when the charge begins.
struct ChargeContext {
  store::Store& store;
  cart::CartLock& cart_lock;
  std::optional<session::SessionSnapshot> session;  // none: signed out
  std::string locale;
  std::string created_at;     // now with the server's clock skew, RFC 3339
  std::string lan_device_id;  // this terminal's
  std::int64_t clock_offset_ms = 0;
  std::function<void()> request_sync;  // starts the outbox drain; not awaited
};

Result<api::ReceiptView> create_order_from_cart(const ChargeContext& context, const TableId& table_id,
                                                CheckoutInput input, const ChargeSeams& seams);

// The staff-drink rows of the sale's staff-drink lines, on the sale's held connection (so the day's
// count and the new rows are one step): `used` starts as the branch's drinks of the business date
// already in the ledger; per line, in line order: the pool's verdict (rules::judge_staff_drink with
// `used`) becomes the item's `overspent` and the row's; the row (id, branch, till, order, item,
// name, size or null, quantity held to 1..2,147,483,647, trimmed note, allowance_at_record,
// used_before = used, overspent, overspent_on_replay false, comp, extras = the line total less the
// comp, device, recorded_at = the creation time, business_date); then `used` grows by the quantity.
// The day after the last line is answered. No staff drink: nothing read, no day.
Result<StaffDrinkRecords> staff_drink_records_for_order(sqlite::Connection& conn, PreparedOrder& order,
                                                        std::string_view till_id, std::string_view device_id,
                                                        const StaffPoolFacts& pool);

// The notice of the pool's day after a sale: "staff_pool.done_over" with the drinks over the
// allowance, else "staff_pool.done_left" with those left, else "staff_pool.done_none_left".
std::string staff_pool_done_notice(const rules::StaffPoolDay& day, std::string_view locale);

}  // namespace velto::checkout
