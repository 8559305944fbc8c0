// The deals applied to a cart: the "cart:deals" entry and the deal cuts it puts on the lines,
// applying and removing a deal, the refresh every change of lines runs, the suggestions and views
// beside the cart, and the notices of deals that came off. The decisions are deal_rows.h's.
//
// Guarantees:
//   - "cart:deals" (a table's cart: "@table:" + the id) holds a compact JSON array of StoredApp in
//     application order; a missing, unreadable or unreadable-by-the-store entry reads as no deals.
//     Every write of the list writes the lines' deal cuts and names with it, in the caller's
//     transaction: the list and the cuts never disagree.
//   - A line's deal cut is the sum of the discounts of the applications using its key, its deal
//     name that of the last of them; a line no application uses has cut 0 and no name.
//   - Deals are applied only to the walk-in cart (empty table id) while the till sells at the
//     counter (the catalog's "pos" channel). A refresh of a table's cart drops every application.
//   - A refresh keeps an application only when the engine gives it exactly the stored times and
//     discount on the stored units; it never fits one to fewer units. Each dropped application
//     queues one "deal.dropped" notice in "cart:deal_notices" (terminal-wide, oldest first) until
//     take_cart_deal_notices hands them over, once.
//   - The refresh runs inside the transaction of the change of lines that calls it (the follow-up
//     of line_changes.h), under the cart lock: a failure there fails the change and writes nothing.
//
// Errors: forbidden ("deal", "deal.not_allowed") when the user may not apply deals; validation
// ("", "deal.not_eligible") for a table's cart, the counter channel off, an unknown deal, or a
// deal the cart does not qualify for; store failures as they come.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_lines.h"
#include "core/cart/deal_rows.h"
#include "core/cart/stored_app.h"

namespace velto::cart {

// What the deal code reads from outside the cart, gathered before the locks are taken: the
// catalog view (none when it could not be built) and the moment, branch and channels of the sale.
struct DealCatalog {
  std::shared_ptr<const menu::SharedMenu> menu;
  combos::SellContext sell;
  // The moment of the sale when the branch-local date and time of `sell` are left to the
  // transaction that uses them (SellMoment::in_transaction; deal_sell_context reads the zone).
  std::optional<DateTime> moment;
};

// When the branch-local date and time of the sell context are read: now, or in the transaction
// of the change that uses them (its own store read then costs no lock of its own).
enum class SellMoment : std::uint8_t { now, in_transaction };

// The catalog view and the sell context (the time with the server clock skew, the session's
// branch; the channel flags the catalog view keeps, else those of the store's deal list). Never
// fails: a menu that cannot be built leaves `menu` empty (and the date and time are read now).
DealCatalog load_deal_catalog(const CartEnv& env, SellMoment when = SellMoment::now);
// The catalog's sell context, its date and time read on `db` when they were left to it.
combos::SellContext deal_sell_context(const CartConn& db, const DealCatalog& catalog);

// ---- the entry -----------------------------------------------------------------------------

std::vector<StoredApp> load_cart_deals(const CartConn& db, std::string_view table_id);
std::vector<StoredApp> load_cart_deals(store::Store& store, std::string_view table_id);

// Writes the list, then the lines' deal cuts (their lines entry only when a line changed).
Result<void> store_cart_deals(const CartConn& db, std::string_view table_id, const std::vector<StoredApp>& apps);

// Takes every application off the context's cart, on the caller's transaction, with a notice for
// each in the words of "deal.dropped_table" (a kitchen bill carries no deal: its round comes off
// the cart without them, and the notice says that, not that the cart changed). Answers the
// dropped names.
Result<std::vector<std::string>> drop_cart_deals(const CartConn& db, std::string_view table_id, std::string_view locale);

// The deal view of the context's stored lines, in stored order, with the lines and keys it views
// (moved, never copied: the views stay on the same texts).
struct CartDealLines {
  std::shared_ptr<const std::vector<StoredLine>> stored;
  std::vector<std::string> keys;
  std::vector<CartDealLine> lines;

  CartDealLines() = default;
  CartDealLines(CartDealLines&&) = default;
  CartDealLines& operator=(CartDealLines&&) = default;
  CartDealLines(const CartDealLines&) = delete;
  CartDealLines& operator=(const CartDealLines&) = delete;
};
Result<CartDealLines> cart_deal_lines(const CartConn& db, std::string_view table_id);

// ---- applying, removing, refreshing -----------------------------------------------------------

// Whether the signed-in user may apply deals: the session's decision for "orders.deals.apply"
// is allow ("needs_approval" and "deny" are not).
bool may_apply_deals(const CartEnv& env);

// Applies the deal to the walk-in cart in its best form (a new application with a random id, after
// the existing ones, on the units they leave); refused unless may_apply_deals. Texts in the
// catalog view's language. Answers the cart's views with their kitchen notes.
Result<std::vector<CartLineView>> apply_deal_to_cart(const CartEnv& env, std::string_view table_id,
                                                     std::string_view deal_id);
// The same on a held connection with the catalog read before (its menu set; the caller has asked
// may_apply_deals): the sell context's date and time read on `db` when they were left to it.
Result<std::vector<CartLineView>> apply_deal_to_cart(const CartConn& db, std::string_view table_id,
                                                     const DealCatalog& catalog, std::string_view deal_id);
// The refusal of a user who may not apply deals, in the language of `locale`.
VeltoError deal_not_allowed(std::string_view locale);

// Takes every application with that id off the context's cart (none matching: the same list is
// written again). No capability is asked. Answers the cart's views with their kitchen notes.
Result<std::vector<CartLineView>> remove_cart_deal(const CartEnv& env, std::string_view table_id,
                                                   std::string_view application_id);
Result<std::vector<CartLineView>> remove_cart_deal(const CartConn& db, std::string_view table_id,
                                                   std::string_view application_id);

// The refresh on a held connection: every application re-checked, the kept ones stored with their
// cuts (the list written only when its text changes, the lines only when a cut changes), one
// notice queued per dropped one. Answers the dropped names. Without a catalog view nothing is
// read or written.
Result<std::vector<std::string>> refresh_cart_deals(const CartConn& db, std::string_view table_id,
                                                    const DealCatalog& catalog);

// The follow-up step of a change of lines: when the cart has applications or one of the views
// shows a deal cut, the refresh, then the views again with their kitchen notes; otherwise the
// given views as they are.
Result<std::vector<CartLineView>> refresh_deals_after_line_change(const CartConn& db, std::string_view table_id,
                                                                  const DealCatalog& catalog,
                                                                  std::vector<CartLineView> views);
// The same step over the lines the change has just stored (exactly the context's entry): the
// same writes and answer (without kitchen notes when nothing is refreshed), the lines not read
// back; "cart:deals" is written only when its text changes.
Result<std::vector<CartLineView>> refresh_deals_after_line_change(const CartConn& db, std::string_view table_id,
                                                                  const DealCatalog& catalog,
                                                                  SharedLines lines);

// ---- beside the cart -------------------------------------------------------------------------

// The deals the walk-in cart qualifies for on the units its applications leave, best first.
// Never fails: a table's cart, a failed read or no catalog view give none.
std::vector<DealSuggestion> list_deal_suggestions(const CartEnv& env, std::string_view table_id);
// The same on a held connection with the catalog read before; only the store's failure fails it.
Result<std::vector<DealSuggestion>> list_deal_suggestions(const CartConn& db, std::string_view table_id,
                                                          const DealCatalog& catalog);

// The context's applications as rows, in stored order. Never fails.
std::vector<AppliedDealView> applied_deal_views(store::Store& store, std::string_view table_id);

// Refreshes the context's deals (a failure is dropped), then hands over the queued notices once
// ("[]" written back). An unreadable queue gives none and stays as it is.
std::vector<std::string> take_cart_deal_notices(const CartEnv& env, std::string_view table_id);
// The same inside the caller's transaction: the refresh and the take, a failure of either the
// call's (its caller rolls both back).
Result<std::vector<std::string>> take_cart_deal_notices(const CartConn& db, std::string_view table_id,
                                                        const DealCatalog& catalog);

}  // namespace velto::cart
