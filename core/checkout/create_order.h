// create_order_from_cart: charging a sale (the bridge call `checkout`). A cart becomes one local
// command: the order row with its receipt snapshot, the staff-drink rows and one queued
// "create_order" item, written in ONE immediate store transaction together with the day's order
// number, the completion of the held order the cart came from and the cart's reset. Nothing in that
// transaction touches the network; a sale without rewards needs no network at all.
//
// Before the transaction, in order (each refusal writes nothing):
//   session          unauthenticated "not signed in"; validation branch_id "session has no branch"
//   till             validation "shift" / "no open shift" (no current till, or not open)
//   customer         customers::reconcile_sale_customer may replace the customer and member ids
//   rewards          only with redemptions: loyalty::check_loyalty_redemptions over the cart's
//                    reward lines (cart::reward_candidate_lines), read under the store lock only (it
//                    may wait on the network); without the context's loyalty: validation "loyalty"
//                    "a reward can only be redeemed online"
//   availability     the chosen method, each split leg's and the tip's, when the catalog has it
//                    active but menu::offered_payment_method_ids does not list it: "payment_method"
//                    / "payment method not available here" (the catalog and the availability lists
//                    are each read once for the whole charge)
//   staff drinks     cart::recompute_staff_drink_comps; a notice refuses with "staff_drink" and the
//                    notice's text (the cart keeps the re-priced lines); once the order is built, a
//                    sale with staff drinks reads the pool (session::read_branch_settings, the
//                    branch's business date)
// Then the cart lock is taken (after the loyalty wait: no lock spans a network wait) and held to the
// commit: the cart is read (read_cart_for_sale, sale_cart.h), the order built (order_builder.h) and
// the discount decided (session::gate_act on the cart's discount act, cart::discount_act; the
// approval rule reads through the store lock, so this runs before the write transaction; no cart
// change can come between, as every cart change takes the cart lock); then one immediate
// transaction records the approval as spent (session::record_approval_use), stamps another user's
// cart (cart::load_cart_owner), takes the day's number (order_ref.h), writes the order, its rows
// and its item, completes the held order (tables::complete_charged_held_order) and resets the cart
// (cart::clear_cart_state). A second charge of the same cart waits for the lock and then finds the
// cart empty ("cart is empty"): one sale, never two. A crash before the commit leaves nothing;
// after it, the sale and the emptied cart.
//
// The queued item: id = idempotency key = the order's local id; "create_order"; the payload
// {"request", "device"?, "started_by"?, "approval"?}; event time = the creation time; dependency =
// the later open item of the till's own command and of the customer's creation ("customer:" + id);
// the payload's approval: the discount's, replaced by the owner's when another user started the
// cart, else the approval of the first staff-drink line that carries one;
// the signed-in user and the clock offset in milliseconds; till; entity "order" / the local id.
//
// Once the transaction has committed the sale is done: what follows (the queued flag) cannot turn
// it into an error, so the cashier is never invited to charge twice. The reply is the sale's
// receipt with the teller's name and the notices, and the staff-drink rows it recorded. The drain,
// the sale's LAN announcement and the staff-drink rows' LAN notices are the caller's, once this
// returns (the core's charge, core/wiring/charge_wiring.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/checkout_cloud.h"
#include "api/models/order_requests.h"
#include "api/models/receipts.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "core/cart/cart_env.h"
#include "core/checkout/checkout_input.h"
#include "core/checkout/order_builder.h"
#include "core/menu/payment_methods.h"
#include "core/session/session.h"
#include "core/tables/table_hold.h"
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

// The loyalty check of a sale's redemptions (loyalty::check_loyalty_redemptions): the cloud the
// member's balance is refreshed from and the sleeper that bounds that wait. The programme is the
// branch's settings as this terminal holds them (customers::read_loyalty_program).
struct ChargeLoyalty {
  std::shared_ptr<const api::CheckoutCloud> cloud;
  Sleeper& sleeper;
};

// What a charge takes of the core (core/wiring/charge_wiring.h): the core's objects by reference (the
// cart's lock, store, session and menu slots), and values read when the charge begins, two of them
// answered by the cart's callables (its instant and this terminal's device id). Its one seam, the
// one a second implementation stands behind, is the loyalty check's cloud.
struct ChargeContext {
  // The cart lock, the store and the session slot the charge works through, with what the cart's
  // staff-drink re-pricing reads (the menu, the locale).
  cart::CartEnv cart;
  std::optional<session::SessionSnapshot> session;  // none: signed out
  std::string locale;
  // The charge's one instant, now with the server's clock skew: the sale's creation time, the staff
  // pool's business date and the stamps the cart and the floor write (`cart.now`, `floor.now`
  // give the same instant as text).
  DateTime now;
  std::string lan_device_id;  // this terminal's
  std::int64_t clock_offset_ms = 0;
  tables::FloorActor floor;  // who completes the held order the cart was resumed from
  // None: a sale with redemptions is refused as offline ("a reward can only be redeemed online").
  std::optional<ChargeLoyalty> loyalty;
};

// A committed sale: its receipt, and the staff-drink rows it recorded, which its owner announces
// to the LAN peers (topic "orders", event "staff_drink.recorded", one notice a row).
struct ChargedSale {
  api::ReceiptView receipt;
  std::vector<json::Value> staff_drink_rows;
};

// The scopes the payment availability is read for: the session's branch and user (empty when
// signed out) and this terminal's LAN device id.
menu::PaymentScopeIds payment_scope_ids(const std::optional<session::SessionSnapshot>& session,
                                        std::string device_id);

Result<ChargedSale> create_order_from_cart(const ChargeContext& context, const TableId& table_id, CheckoutInput input);

// The staff-drink rows of the sale's staff-drink lines, on the sale's held connection (so the day's
// count and the new rows are one step): `used` starts as the branch's drinks of the business date
// already in the ledger (staff::staff_drinks_used_on); per line, in line order: the pool's verdict
// on the line's units (staff::judge_staff_units with `used`) becomes the item's `overspent` and the
// row's; the row (id = the line's drink id, branch, till, order, item, name, size or null,
// quantity held to 1..2,147,483,647, trimmed note, allowance_at_record, used_before = used,
// overspent, overspent_on_replay false, comp, extras = the line total less the comp, device,
// recorded_at = the creation time, business_date); then `used` grows by the quantity.
// The day after the last line is answered. No staff drink: nothing read, no day.
Result<StaffDrinkRecords> staff_drink_records_for_order(sqlite::Connection& conn, PreparedOrder& order,
                                                        std::string_view till_id, std::string_view device_id,
                                                        const StaffPoolFacts& pool);

// The notice of the pool's day after a sale: "staff_pool.done_over" with the drinks over the
// allowance, else "staff_pool.done_left" with those left, else "staff_pool.done_none_left".
std::string staff_pool_done_notice(const rules::StaffPoolDay& day, std::string_view locale);

}  // namespace velto::checkout
