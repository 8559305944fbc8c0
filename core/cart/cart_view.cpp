/*
 * Carries out a cart change and answers the whole cart as it stands afterwards. prepare_view
 * collects the menu, session, device id and time, and line_of_change builds any line to store,
 * both before change_cart is entered. Inside it, run_change applies the change and view_on reads
 * the result on the same connection, so the view matches what was just written. read_cart_view
 * takes the same path without a change and shows the header as stored.
 */
#include "core/cart/cart_view.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/cart/add_item.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/combo_line.h"
#include "core/cart/configured_line.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/cart/line_names.h"
#include "core/cart/staff_drinks.h"
#include "core/menu/shared_menu.h"

namespace velto::cart {

Result<CartMeta> keep_cart_header(const CartEnv& env, std::string_view table_id, std::string_view started_at) {
  // A callback that is not set gives an empty string instead of being called.
  const std::string device_id = env.device_id ? env.device_id() : std::string();
  const std::string now = env.now ? env.now() : std::string();
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return keep_cart_header(db, table_id, started_at, device_id, now); });
}

// Edits a copy of the stored header according to whether the cart has lines, and writes it back if
// it differs. An emptied cart loses its name, draft, start stamp and customer; a cart with lines
// gains a start stamp if it lacks one.
Result<CartMeta> keep_cart_header(const CartConn& db, std::string_view table_id, std::string_view started_at,
                                  std::string_view device_id, std::string_view now) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  auto meta = load_cart_meta(db, table_id);
  if (!meta) return fail(std::move(meta.error()));
  CartMeta next = *meta;
  if (lines->empty()) {
    if (cart_draft_id(db, table_id)) {
      // The held order is released while the stored header still names its draft. A failure
      // returns here, before the cleared header is written.
      if (auto r = release_resumed_held_order(db, table_id, device_id, now); !r) return fail(std::move(r.error()));
    }
    next.name.clear();
    next.draft_id.reset();
    next.started_at.reset();
    next.customer_id.reset();
  } else if (!next.started_at && !started_at.empty()) {
    // The first stamp stands: a cart started at 10:00 keeps that stamp when a later change brings
    // 10:05. An empty stamp is not stored.
    next.started_at = std::string(started_at);
  }
  // An unchanged header costs no write.
  if (next == *meta) return next;
  if (auto r = store_cart_meta(db, table_id, next); !r) return fail(std::move(r.error()));
  return next;
}

// For these kinds the caller must pass the finished combo line; line_of_change refuses them
// without one.
bool is_combo_change(CartChangeKind kind) {
  return kind == CartChangeKind::add_combo || kind == CartChangeKind::replace_combo;
}

namespace {

// What a view reads from outside the cart, before the locks.
struct ViewInputs {
  // Kept as a result, not unwrapped: a menu that cannot be read stops the kinds of change that
  // need it, while a view or a quantity change still goes through.
  Result<std::shared_ptr<const menu::SharedMenu>> menu;
  FollowUpInputs follow_up;
  std::optional<session::SessionSnapshot> session;
  std::string device_id;
  std::string now;
};

Result<ViewInputs> prepare_view(const CartEnv& env) {
  auto follow_up = prepare_follow_up(env);
  // Unlike a menu failure, this one ends the call before the cart is touched.
  if (!follow_up) return fail(std::move(follow_up.error()));
  return ViewInputs{.menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources),
                    .follow_up = std::move(*follow_up),
                    .session = env.session.snapshot(),
                    .device_id = env.device_id ? env.device_id() : std::string(),
                    .now = env.now ? env.now() : std::string()};
}

// The line a change puts in the cart, built before the locks; none for the kinds that build none.
Result<std::optional<StoredLine>> line_of_change(const ViewInputs& in, const CartChangeInput& c,
                                                 const StoredLine* combo_line) {
  // Null when the menu could not be read.
  const menu::SharedMenu* menu = in.menu ? in.menu->get() : nullptr;
  switch (c.kind) {
    // Goes ahead even with a null menu, since the tap brings its own name and price.
    case CartChangeKind::add_item: return tapped_item_line(menu, c.item_id, c.name, c.unit_price_minor);
    case CartChangeKind::add_configured:
    case CartChangeKind::replace_configured: {
      if (!in.menu) return fail(in.menu.error());
      const menu::MenuItemView* item = menu ? menu::find_menu_item(*menu, c.item_id) : nullptr;
      if (!item) return fail(VeltoError::validation("item", std::string(kUnknownItemText)));
      // A line is stored only with every group of its item kept: a caller that skipped the check
      // gets the refusal the item sheet would have shown.
      auto refused = selections_refusal(*menu, c.item_id, c.addons, c.optional_field_ids, menu->locale);
      // Two layers: the outer error means the check itself failed, the inner value is the refusal
      // it came to.
      if (!refused) return fail(std::move(refused.error()));
      if (*refused) return fail(std::move(**refused));
      return build_line_from_item(*menu, *item, c.size_label, c.addons, c.optional_field_ids, c.qty, c.notes);
    }
    case CartChangeKind::add_combo:
    case CartChangeKind::replace_combo:
      if (!combo_line) return fail(VeltoError::validation("change", "unknown change"));
      return *combo_line;
    case CartChangeKind::apply_deal:
      // Builds no line, but without a menu the deal is refused here, ahead of the locks.
      if (!in.menu) return fail(in.menu.error());
      return std::nullopt;
    case CartChangeKind::set_qty:
    case CartChangeKind::remove_line:
    case CartChangeKind::restore_removed:
    case CartChangeKind::remove_deal: return std::nullopt;
  }
  return fail(VeltoError::validation("change", "unknown change"));
}

// The change on the held connection, with the follow-up of a change of lines.
Result<void> run_change(const CartConn& db, const ViewInputs& in, const FollowUpInputs& follow_up,
                        std::string_view context, const CartChangeInput& c, const std::optional<StoredLine>& line) {
  // Passes a successful change of lines to the shared follow-up, and a failed one straight back.
  // The line views the follow-up answers are dropped, because view_on reads the lines again.
  const auto follow = [&](LineChange kind, auto changed) -> Result<void> {
    if (!changed) return fail(std::move(changed.error()));
    auto views = refresh_cart_after_change(db, follow_up, context, kind, std::move(*changed));
    if (!views) return fail(std::move(views.error()));
    return {};
  };
  // The deal changes end here without the follow-up, so just their success or error matters.
  const auto done = [](Result<std::vector<CartLineView>> r) -> Result<void> {
    if (!r) return fail(std::move(r.error()));
    return {};
  };
  switch (c.kind) {
    case CartChangeKind::add_item:
    case CartChangeKind::add_configured:
    // Dereferencing `line` relies on line_of_change, which either gave a line for the adding and
    // replacing kinds or returned an error before this point.
    case CartChangeKind::add_combo: return follow(LineChange::added, insert_or_merge_stored_line(db, context, *line));
    case CartChangeKind::replace_configured:
    case CartChangeKind::replace_combo:
      // A replaced combo is followed up as an added line, a replaced configured item as a changed
      // one.
      return follow(c.kind == CartChangeKind::replace_combo ? LineChange::added : LineChange::changed,
                    replace_stored_line(db, context, c.line_key, *line));
    case CartChangeKind::set_qty:
      return follow(LineChange::changed, set_cart_line_qty(db, context, c.line_key, c.qty, in.device_id, in.now));
    case CartChangeKind::remove_line:
      return follow(LineChange::removed, remove_cart_line(db, context, c.line_key, in.device_id, in.now));
    case CartChangeKind::restore_removed: return follow(LineChange::changed, restore_removed_lines(db, context));
    case CartChangeKind::apply_deal: return done(apply_deal_to_cart(db, context, follow_up.deals, c.deal_id));
    case CartChangeKind::remove_deal: return done(remove_cart_deal(db, context, c.deal_id));
  }
  return fail(VeltoError::validation("change", "unknown change"));
}

// The view of the cart on the held connection, after the change when there was one: the notices
// taken, then everything read as the transaction has it. `started_at`: the header kept right with
// that stamp; none: the header as stored.
Result<CartView> view_on(const CartConn& db, const ViewInputs& in, const FollowUpInputs& follow_up,
                         std::string_view context, const std::string* started_at) {
  CartView view;
  // Notices are taken before the lines and totals are read, so those reads see the cart as this
  // step leaves it.
  auto staff = take_staff_drink_notices(db, follow_up.staff, context, follow_up.locale);
  if (!staff) return fail(std::move(staff.error()));
  view.staff_drink_notices = std::move(*staff);
  auto deals = take_cart_deal_notices(db, context, follow_up.deals);
  if (!deals) return fail(std::move(deals.error()));
  view.deal_notices = std::move(*deals);
  auto lines = cart_lines_with_notes(db, context);
  if (!lines) return fail(std::move(lines.error()));
  view.lines = std::move(*lines);
  // Tests for both a failed read and a null menu; in either case the lines keep the names they
  // were loaded with.
  if (!view.lines.empty() && in.menu && *in.menu) name_lines_from_menu(view.lines, **in.menu);
  auto discount = effective_cart_discount(db, context);
  if (!discount) return fail(std::move(discount.error()));
  // Uses the session snapshot taken before the locks. The empty map means no reward units, so a
  // loyalty reward does not show in these totals.
  auto totals = compute_cart_totals(db, context, session_bill_terms(in.session, std::move(*discount)), {});
  if (!totals) return fail(std::move(totals.error()));
  view.totals = std::move(*totals);
  // Runs after the change, on the same connection. When the last line has just been removed,
  // keep_cart_header finds no lines, clears the header, and the view already shows it cleared.
  auto meta = started_at ? keep_cart_header(db, context, *started_at, in.device_id, in.now) : load_cart_meta(db, context);
  if (!meta) return fail(std::move(meta.error()));
  view.meta = std::move(*meta);
  auto suggestions = list_deal_suggestions(db, context, follow_up.deals);
  if (!suggestions) return fail(std::move(suggestions.error()));
  view.deal_suggestions = std::move(*suggestions);
  view.applied_deals = applied_deal_views_of(load_cart_deals(db, context));
  return view;
}

// The follow-up's inputs with the sale's branch-local date and time read once, on `db`.
FollowUpInputs follow_up_on(const CartConn& db, const ViewInputs& in) {
  FollowUpInputs out = in.follow_up;
  // Worked out from the original inputs and stored in the copy, so the change and the view of one
  // call share the same sale context. The moment is then dropped from the copy alone.
  out.deals.sell = deal_sell_context(db, in.follow_up.deals);
  out.deals.moment.reset();
  return out;
}

}  // namespace

Result<CartView> change_cart_view(const CartEnv& env, std::string_view context, const CartChangeInput& change,
                                  const StoredLine* combo_line) {
  auto in = prepare_view(env);
  if (!in) return fail(std::move(in.error()));
  if (change.kind == CartChangeKind::apply_deal && !may_apply_deals(env)) {
    // The refusal is worded in the menu's locale, or in "en" when no menu could be read.
    return fail(deal_not_allowed(in->menu ? (*in->menu)->locale : std::string("en")));
  }
  // Built before change_cart, so an unknown item or refused selection returns without the cart
  // being opened.
  auto line = line_of_change(*in, change, combo_line);
  if (!line) return fail(std::move(line.error()));
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<CartView> {
    const FollowUpInputs follow_up = follow_up_on(db, *in);
    if (auto r = run_change(db, *in, follow_up, context, change, *line); !r) return fail(std::move(r.error()));
    // The pointer is never null here, so the header is kept right even when the stamp is empty: an
    // emptied cart is still cleared.
    return view_on(db, *in, follow_up, context, &change.started_at);
  });
}

Result<CartView> read_cart_view(const CartEnv& env, std::string_view context) {
  auto in = prepare_view(env);
  if (!in) return fail(std::move(in.error()));
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<CartView> {
    // The null stamp selects the plain header load, so reading an empty cart does not clear its
    // header or release a held order.
    return view_on(db, *in, follow_up_on(db, *in), context, nullptr);
  });
}

}  // namespace velto::cart
