/*
 * Keeps a cart's list of deal applications and the cuts those applications put on its lines in
 * step, and queues a notice for deals that come off. Applying or removing a deal reads the list,
 * edits a private copy and passes it to store_cart_deals, which writes the list and then the cuts.
 * A change of lines takes the refresh path instead: the stored applications are rechecked against
 * the new lines, and list, cuts and notices follow from the result. The overloads that take a
 * CartConn make several dependent writes on the caller's connection, so a caller must run them in
 * one transaction and roll back when one fails.
 */
#include "core/cart/cart_deals.h"

#include <algorithm>
#include <array>

#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/parsed_memo.h"
#include "core/combos/combo_texts.h"
#include "core/menu/shared_menu.h"
#include "core/print/time_format.h"
#include "core/session/session_decision.h"
#include "core/text/catalog.h"

namespace velto::cart {
namespace {

constexpr std::string_view kDealCapability = "orders.deals.apply";

// One answer covers several causes: no menu, a table's cart, the counter channel off, an unknown
// deal, or no free units that fit. The user reads the same text for each, so a caller cannot tell
// them apart by the error.
VeltoError not_eligible(std::string_view locale) {
  return VeltoError::validation("", text::catalog_lookup(locale, "deal.not_eligible"));
}

// Writes the cuts onto the context's lines as stored (`keys` theirs) when one changes: `lines`
// then becomes the lines written (copied only then).
Result<void> store_deal_cuts(const CartConn& db, std::string_view table_id, SharedLines& lines,
                             std::span<const std::string> keys, const DealCuts& cuts) {
  if (!deal_cuts_change(*lines, keys, cuts)) return {};
  // The loaded lines are shared and const, so the cuts go onto a copy.
  std::vector<StoredLine> changed = *lines;
  apply_deal_cuts(changed, keys, cuts);
  auto stored = store_shared_cart_lines(db, table_id, std::move(changed));
  if (!stored) return fail(std::move(stored.error()));
  // The caller's pointer moves on only after a successful write. Callers keep using the keys they
  // computed from the old lines, which relies on a cut not being part of a line's key.
  lines = std::move(*stored);
  return {};
}

// Writes the cuts of the list onto the context's lines; the lines entry only when one changed.
Result<void> apply_deal_cuts_to_lines(const CartConn& db, std::string_view table_id,
                                      const DealCuts& cuts) {
  auto lines = load_shared_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  // The temporary key vector lives until the call returns, long enough for the span made from it.
  return store_deal_cuts(db, table_id, *lines, cart_line_keys(**lines), cuts);
}

// One notice per name, in `key`'s words ("deal.dropped", or "deal.dropped_table" when the deals
// came off because a table's bill carries none).
Result<void> queue_deal_notices(const CartConn& db, std::span<const std::string> names, std::string_view locale,
                                std::string_view key = "deal.dropped") {
  // With nothing to say the queue is not even read, so a failing queue read cannot fail a refresh
  // that dropped nothing.
  if (names.empty()) return {};
  // The entry name carries no table id: all carts share this one queue.
  auto queue = read_record<std::vector<std::string>>(db, entry::deal_notices);
  if (!queue) return fail(std::move(queue.error()));
  for (const std::string& name : names) {
    const std::array<std::pair<std::string_view, std::string>, 1> values{{{"{deal}", name}}};
    // The text is fixed here in the given locale, not when the notice is shown. Names are not
    // merged: two dropped applications called "Lunch" queue the same sentence twice.
    queue->push_back(combos::combo_text(locale, key, values));
  }
  return write_entry(db, entry::deal_notices, json::to_json(*queue));
}

// The memo is given an entry's text and not its key, so one instance serves every table's cart.
ParsedMemo<std::vector<StoredApp>>& parsed_apps_memo() {
  static ParsedMemo<std::vector<StoredApp>> memo;
  return memo;
}

// The applications shared, with the store's failure kept: a change inside a transaction must not
// go on past a failed read (an unreadable entry is still no applications).
Result<std::shared_ptr<const std::vector<StoredApp>>> read_shared_cart_deals(const CartConn& db,
                                                                           std::string_view table_id) {
  // Stands in for a missing or unreadable entry, so a caller can dereference a successful result
  // without a null check.
  static const auto none = std::make_shared<const std::vector<StoredApp>>();
  auto text = read_entry(db, cart_key(entry::deals, table_id));
  if (!text) return fail(std::move(text.error()));
  if (!*text) return none;
  auto apps = parsed_apps_memo().read(std::move(**text));
  return apps ? apps : none;
}

// Copies the shared list for callers that edit it or take it over; code that only looks at the
// list uses the shared read.
Result<std::vector<StoredApp>> read_cart_deals(const CartConn& db, std::string_view table_id) {
  auto apps = read_shared_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  return **apps;
}

// Writes the list alone. Whoever calls it must also bring the lines' cuts into line in the same
// transaction, as store_cart_deals and refresh_deals_on_lines do.
Result<void> write_cart_deals(const CartConn& db, std::string_view table_id, const std::vector<StoredApp>& apps) {
  std::string text = json::to_json(apps);
  if (auto r = write_entry(db, cart_key(entry::deals, table_id), text); !r) return r;
  // Comes after the write because it gives the text away, and so that text whose write failed is
  // not remembered.
  parsed_apps_memo().remember(std::move(text), apps);
  return {};
}

// The refresh over the context's lines as stored (`keys` theirs), which become the lines with
// their new cuts: "cart:deals" is written only when its applications change, the lines only when
// a cut changed.
// Answers the dropped names.
Result<std::vector<std::string>> refresh_deals_on_lines(const CartConn& db, std::string_view table_id,
                                                        const DealCatalog& catalog, const std::vector<StoredApp>& stored,
                                                        SharedLines& lines, std::span<const std::string> keys) {
  if (stored.empty()) {
    // No applications does not mean no cuts: a line may still carry one from before. With an empty
    // cut map, a line left at 500 goes back to 0 and loses its deal name.
    if (auto r = store_deal_cuts(db, table_id, lines, keys, {}); !r) return fail(std::move(r.error()));
    return std::vector<std::string>{};
  }
  // A cart keeps its deals wherever it is (a walk-in sale parked on a table and resumed there):
  // only the rules decide, never the context.
  DealRecheck recheck =
      recheck_deal_applications(stored, deal_lines_of(*lines, keys), *catalog.menu, deal_sell_context(db, catalog));
  // Applications kept as they are keep their text (and its stamp).
  if (!recheck.unchanged) {
    if (auto r = write_cart_deals(db, table_id, recheck.kept); !r) return fail(std::move(r.error()));
  }
  // Runs even when the list is unchanged, since the lines themselves may differ from what the kept
  // applications give. For example, two applications cut 500 each from a line of 4 units; at 3
  // units only the first still gets its 2, so the line's cut goes from 1000 to 500.
  if (auto r = store_deal_cuts(db, table_id, lines, keys, deal_cut_map(recheck.kept_of(stored))); !r) {
    return fail(std::move(r.error()));
  }
  // The menu is dereferenced here and in the recheck, so a caller must have made sure it is set.
  if (auto r = queue_deal_notices(db, recheck.dropped_names, catalog.menu->locale); !r) return fail(std::move(r.error()));
  return std::move(recheck.dropped_names);
}

// Whether the context has applications.
Result<bool> has_cart_deals(const CartConn& db, std::string_view table_id) {
  auto apps = read_shared_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  return !(*apps)->empty();
}

// Whether a line change's follow-up refreshes the deals: a view shows a cut, or the context has
// applications.
Result<bool> deal_refresh_needed(const CartConn& db, std::string_view table_id, std::span<const CartLineView> views) {
  // The views are already in memory, so they are asked before the store. A cut counts even with an
  // empty list, because only a refresh would clear it.
  if (std::ranges::any_of(views, [](const CartLineView& v) { return v.deal_cut_minor != 0; })) return true;
  return has_cart_deals(db, table_id);
}

}  // namespace

DealCatalog load_deal_catalog(const CartEnv& env, SellMoment when) {
  DealCatalog out;
  if (auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources)) out.menu = std::move(*menu);
  const auto now = DateTime::parse_rfc3339(env.now());
  // A time that does not parse leaves the menu loaded but the sell context at its defaults and
  // `moment` unset.
  if (!now) return out;
  auto branch = env.session.branch_id();
  std::optional<std::string> branch_id = branch ? std::optional(std::move(*branch)) : std::nullopt;
  // Leaving the date and time for later needs the menu, whose channel flags fill the context here.
  // Without a menu the request is ignored and the full context is loaded below.
  if (out.menu && when == SellMoment::in_transaction) {
    out.sell = combos::SellContext{.branch_id = std::move(branch_id), .sell = out.menu->channel_flags};
    out.moment = *now;
    return out;
  }
  // The channel flags the catalog view keeps; without one, from the store's deal list.
  out.sell = out.menu ? combos::load_sell_context(env.store, *now, std::move(branch_id), *out.menu)
                      : combos::load_sell_context(env.store, *now, std::move(branch_id), std::span<const menu::ComboDef>());
  return out;
}

combos::SellContext deal_sell_context(const CartConn& db, const DealCatalog& catalog) {
  // An unset moment means `sell` was completed when the catalog was loaded; a set one means that
  // only its branch and channel flags are filled in.
  if (!catalog.moment) return catalog.sell;
  return combos::sell_context_in(print::branch_tz_on(db.conn), *catalog.moment, catalog.sell.branch_id,
                                 catalog.sell.sell);
}

std::vector<StoredApp> load_cart_deals(const CartConn& db, std::string_view table_id) {
  auto apps = read_cart_deals(db, table_id);
  // A failed read looks like an empty list here. Functions that write the list back use the reads
  // that keep the failure, because saving this result would wipe the stored deals.
  return apps ? std::move(*apps) : std::vector<StoredApp>{};
}

std::vector<StoredApp> load_cart_deals(store::Store& store, std::string_view table_id) {
  return read_cart(store, [&](const CartConn& db) { return load_cart_deals(db, table_id); });
}

// Replaces the whole list, then recomputes the cuts from it, so an empty list also clears the
// lines. If the second step fails the list is already written, and only the caller's rollback
// undoes it.
Result<void> store_cart_deals(const CartConn& db, std::string_view table_id, const std::vector<StoredApp>& apps) {
  if (auto r = write_cart_deals(db, table_id, apps); !r) return r;
  return apply_deal_cuts_to_lines(db, table_id, deal_cut_map(apps));
}

Result<CartDealLines> cart_deal_lines(const CartConn& db, std::string_view table_id) {
  auto stored = load_shared_cart_lines(db, table_id);
  if (!stored) return fail(std::move(stored.error()));
  CartDealLines out;
  // Each member is built from those filled before it, directly in `out`, so that the views refer
  // to texts which `out` itself owns.
  out.stored = std::move(*stored);
  out.keys = cart_line_keys(*out.stored);
  out.lines = deal_lines_of(*out.stored, out.keys);
  return out;
}

bool may_apply_deals(const CartEnv& env) {
  rules::CapabilityRequest request;
  request.capability = kDealCapability;
  return session::decide_for_session(env.session, request).decision == session::Decision::allow;
}

Result<std::vector<CartLineView>> apply_deal_to_cart(const CartEnv& env, std::string_view table_id,
                                                     std::string_view deal_id) {
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  // The menu is loaded first only to give this refusal its language. The permission is still
  // judged before a menu failure is reported, so a user without it gets the refusal either way.
  if (!may_apply_deals(env)) return fail(deal_not_allowed(menu ? (*menu)->locale : "en"));
  if (!menu) return fail(std::move(menu.error()));
  DealCatalog catalog = load_deal_catalog(env);
  // load_deal_catalog loads the menu again and may end up without one; the menu already in hand
  // takes its place.
  catalog.menu = std::move(*menu);
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return apply_deal_to_cart(db, table_id, catalog, deal_id); });
}

VeltoError deal_not_allowed(std::string_view locale) {
  return VeltoError::forbidden("deal", text::catalog_lookup(locale, "deal.not_allowed"));
}

Result<std::vector<CartLineView>> apply_deal_to_cart(const CartConn& db, std::string_view table_id,
                                                     const DealCatalog& catalog, std::string_view deal_id) {
  if (!catalog.menu) return fail(not_eligible("en"));
  const menu::SharedMenu& m = *catalog.menu;
  const combos::SellContext sell = deal_sell_context(db, catalog);
  // These checks need nothing from the cart, so they come before its entries are read.
  if (!table_id.empty() || !sell.sell.pos) return fail(not_eligible(m.locale));
  const rules::DealView* deal = find_deal(m, deal_id);
  if (!deal) return fail(not_eligible(m.locale));
  auto apps = read_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  auto lines = cart_deal_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  // Units held by earlier applications are not offered again. With 4 sandwiches and one deal on 2
  // of them, 2 remain and the deal fits once more; with only 2 sandwiches none remain and it is
  // refused.
  const auto inputs = deal_input_lines(lines->lines, m, units_taken_by_deals(*apps));
  const auto context = deal_context_for(sell, *apps);
  const auto proposal = rules::best_deal_application(*deal, inputs, context);
  if (!proposal) return fail(not_eligible(m.locale));
  // The proposal supplies only the selection. The times, discount and lines that get stored come
  // from this evaluation, made on the same inputs and context.
  const auto evaluation = rules::evaluate_deal(*deal, inputs, proposal->selection, context);
  if (!evaluation) return fail(not_eligible(m.locale));
  // The random id tells apart two applications of the same deal, so that one can be removed
  // without the other. Appending matters too: when units run short, a refresh favours the earlier
  // application.
  apps->push_back({.id = Uuid::v4().to_string(),
                  .deal_id = deal->id,
                  .name = deal->name,
                  .times = evaluation->times,
                  .discount = evaluation->discount_minor,
                  .lines = stored_app_lines(*evaluation, lines->lines)});
  if (auto r = store_cart_deals(db, table_id, *apps); !r) return fail(std::move(r.error()));
  // The lines loaded above predate the new cuts, so the answer is read afresh.
  return cart_lines_with_notes(db, table_id);
}

Result<std::vector<CartLineView>> remove_cart_deal(const CartEnv& env, std::string_view table_id,
                                                   std::string_view application_id) {
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return remove_cart_deal(db, table_id, application_id); });
}

Result<std::vector<CartLineView>> remove_cart_deal(const CartConn& db, std::string_view table_id,
                                                   std::string_view application_id) {
  auto apps = read_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  std::erase_if(*apps, [&](const StoredApp& app) { return app.id == application_id; });
  // The remaining applications are not rechecked, only their cuts are added up again: of two 500
  // cuts on one line, removing one leaves 500.
  if (auto r = store_cart_deals(db, table_id, *apps); !r) return fail(std::move(r.error()));
  return cart_lines_with_notes(db, table_id);
}

Result<std::vector<std::string>> refresh_cart_deals(const CartConn& db, std::string_view table_id,
                                                    const DealCatalog& catalog) {
  // Without a menu the rules cannot be judged, so the applications stay as they are instead of
  // being dropped.
  if (!catalog.menu) return std::vector<std::string>{};
  // Holding this pointer keeps the list alive during the refresh, which works on a reference to it
  // while it may hand the memo a newer list.
  auto stored = read_shared_cart_deals(db, table_id);
  if (!stored) return fail(std::move(stored.error()));
  auto lines = load_shared_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  const std::vector<std::string> keys = cart_line_keys(**lines);
  return refresh_deals_on_lines(db, table_id, catalog, **stored, *lines, keys);
}

Result<std::vector<CartLineView>> refresh_deals_after_line_change(const CartConn& db, std::string_view table_id,
                                                                  const DealCatalog& catalog,
                                                                  std::vector<CartLineView> views) {
  auto needed = deal_refresh_needed(db, table_id, views);
  if (!needed) return fail(std::move(needed.error()));
  if (!*needed) return views;
  // The dropped names are not needed here: their notices are queued and wait for
  // take_cart_deal_notices.
  if (auto r = refresh_cart_deals(db, table_id, catalog); !r) return fail(std::move(r.error()));
  return cart_lines_with_notes(db, table_id);
}

Result<std::vector<CartLineView>> refresh_deals_after_line_change(const CartConn& db, std::string_view table_id,
                                                                  const DealCatalog& catalog,
                                                                  SharedLines lines) {
  std::vector<std::string> keys = cart_line_keys(*lines);
  const bool shows_cut = std::ranges::any_of(*lines, [](const StoredLine& l) {
    // A line whose total cannot be had is judged against a total of 0.
    return shown_deal_cut_minor(l, stored_line_total_minor(l).value_or(0)) != 0;
  });
  // A visible cut settles the question without reading the deals entry.
  auto needed = shows_cut ? Result<bool>(true) : has_cart_deals(db, table_id);
  if (!needed) return fail(std::move(needed.error()));
  if (!*needed) return cart_line_views(*lines, std::move(keys));
  // Without a menu nothing is rechecked, but the answer below still carries the kitchen notes.
  if (catalog.menu) {
    auto stored = read_shared_cart_deals(db, table_id);
    if (!stored) return fail(std::move(stored.error()));
    if (auto r = refresh_deals_on_lines(db, table_id, catalog, **stored, lines, keys); !r) return fail(std::move(r.error()));
  }
  // The refresh has replaced `lines` if it changed a cut, so these views show the new cuts without
  // reading the lines back.
  return cart_lines_with_notes(db, table_id, *lines, std::move(keys));
}

std::vector<DealSuggestion> list_deal_suggestions(const CartEnv& env, std::string_view table_id) {
  if (!table_id.empty()) return {};
  // Without a menu, or with one that has no deals, nothing is suggested: the sell context (without
  // a menu, the store's deal list read and parsed for its flags) is not read for nothing.
  const auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (!menu || (*menu)->deals.empty()) return {};
  const DealCatalog catalog = load_deal_catalog(env);
  // The menu is asked about again because load_deal_catalog loaded its own, which may be missing
  // or have no deals.
  if (!catalog.menu || catalog.menu->deals.empty() || !catalog.sell.sell.pos) return {};
  auto read = read_cart(env.store, [&](const CartConn& db) { return list_deal_suggestions(db, table_id, catalog); });
  return read ? std::move(*read) : std::vector<DealSuggestion>{};
}

Result<std::vector<DealSuggestion>> list_deal_suggestions(const CartConn& db, std::string_view table_id,
                                                          const DealCatalog& catalog) {
  // Ends with an empty success and not an error: having nothing to suggest is a normal answer, and
  // the cart is not read for it.
  if (!table_id.empty() || !catalog.menu || catalog.menu->deals.empty()) return std::vector<DealSuggestion>{};
  const combos::SellContext sell = deal_sell_context(db, catalog);
  if (!sell.sell.pos) return std::vector<DealSuggestion>{};
  auto lines = cart_deal_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  auto apps = read_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  const menu::SharedMenu& m = *catalog.menu;
  const std::span<const CartDealLine> deal_lines = lines->lines;
  // Suggestions see only the free units, as applying does. Once a lunch deal holds both
  // sandwiches, it is no longer suggested, while a coffee deal still can be.
  const auto proposals = rules::suggest_deals(m.deals, deal_input_lines(deal_lines, m, units_taken_by_deals(*apps)),
                                              deal_context_for(sell, *apps));
  return deal_suggestion_rows(proposals, deal_lines, m, m.locale);
}

std::vector<AppliedDealView> applied_deal_views(store::Store& store, std::string_view table_id) {
  return applied_deal_views_of(load_cart_deals(store, table_id));
}

// The table id chooses which cart is refreshed, not which notices come back: those queued for
// other carts are handed over as well.
std::vector<std::string> take_cart_deal_notices(const CartEnv& env, std::string_view table_id) {
  const DealCatalog catalog = load_deal_catalog(env);
  // A refresh that fails is rolled back and dropped: the notices queued earlier are still taken.
  (void)change_cart(env.lock, env.store, [&](const CartConn& db) { return refresh_cart_deals(db, table_id, catalog); });
  // Runs as a second change of its own, so the outcome of the refresh does not decide whether the
  // queue is emptied.
  return take_notices(env.lock, env.store, entry::deal_notices);
}

Result<std::vector<std::string>> take_cart_deal_notices(const CartConn& db, std::string_view table_id,
                                                        const DealCatalog& catalog) {
  // Here a failed refresh stops the call before the queue is touched, unlike in the overload
  // above.
  if (auto r = refresh_cart_deals(db, table_id, catalog); !r) return fail(std::move(r.error()));
  return take_notice_queue(db, entry::deal_notices);
}

// Asks neither the menu nor the rules, so it works when no catalog can be built.
Result<std::vector<std::string>> drop_cart_deals(const CartConn& db, std::string_view table_id, std::string_view locale) {
  auto apps = read_cart_deals(db, table_id);
  if (!apps) return fail(std::move(apps.error()));
  std::vector<std::string> names;
  // An empty list ends the call after one read, with no write and no notice.
  if (apps->empty()) return names;
  // The names are copied before the list is cleared, one per application, so a deal applied twice
  // is named and announced twice.
  for (const StoredApp& app : *apps) names.push_back(app.name);
  // Storing an empty list also takes the cuts and deal names off the lines.
  if (auto r = store_cart_deals(db, table_id, {}); !r) return fail(std::move(r.error()));
  // Not the cart's doing: the bill the round goes to takes no deal, and the notice says so.
  if (auto r = queue_deal_notices(db, names, locale, "deal.dropped_table"); !r) return fail(std::move(r.error()));
  return names;
}

}  // namespace velto::cart
