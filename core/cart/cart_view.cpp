#include "core/cart/cart_view.h"

#include <utility>

#include "core/cart/add_item.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_lines.h"
#include "core/cart/combo_line.h"
#include "core/cart/configured_line.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/cart/line_names.h"
#include "core/cart/staff_drinks.h"
#include "core/menu/shared_menu.h"

namespace velto::cart {

Result<CartMeta> keep_cart_header(const CartEnv& env, std::string_view table_id, std::string_view started_at) {
  const std::string device_id = env.device_id ? env.device_id() : std::string();
  const std::string now = env.now ? env.now() : std::string();
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<CartMeta> {
    auto lines = load_cart_lines(db, table_id);
    if (!lines) return fail(std::move(lines.error()));
    auto meta = load_cart_meta(db, table_id);
    if (!meta) return fail(std::move(meta.error()));
    CartMeta next = *meta;
    if (lines->empty()) {
      if (cart_draft_id(db, table_id)) {
        if (auto r = release_resumed_held_order(db, table_id, device_id, now); !r) return fail(std::move(r.error()));
      }
      next.name.clear();
      next.draft_id.reset();
      next.started_at.reset();
      next.customer_id.reset();
    } else if (!next.started_at && !started_at.empty()) {
      next.started_at = std::string(started_at);
    }
    if (next == *meta) return next;
    if (auto r = store_cart_meta(db, table_id, next); !r) return fail(std::move(r.error()));
    return next;
  });
}

bool is_combo_change(CartChangeKind kind) {
  return kind == CartChangeKind::add_combo || kind == CartChangeKind::replace_combo;
}

namespace {

Result<std::vector<CartLineView>> run_change(const CartEnv& env, std::string_view context, const CartChangeInput& c,
                                             const StoredLine* combo_line) {
  switch (c.kind) {
    case CartChangeKind::add_item: return add_item_to_cart(env, context, c.item_id, c.name, c.unit_price_minor);
    case CartChangeKind::set_qty: return set_cart_line_qty(env, context, c.line_key, c.qty);
    case CartChangeKind::remove_line: return remove_cart_line(env, context, c.line_key);
    case CartChangeKind::restore_removed: return restore_removed_lines(env, context);
    case CartChangeKind::apply_deal: return apply_deal_to_cart(env, context, c.deal_id);
    case CartChangeKind::remove_deal: return remove_cart_deal(env, context, c.deal_id);
    case CartChangeKind::add_configured:
      return add_configured_to_cart(env, context, c.item_id, c.size_label, c.addons, c.optional_field_ids, c.qty, c.notes);
    case CartChangeKind::replace_configured:
      return replace_configured_line(env, context, c.line_key, c.item_id, c.size_label, c.addons, c.optional_field_ids,
                                     c.qty, c.notes);
    case CartChangeKind::add_combo:
      if (!combo_line) break;
      return add_combo_line(env, context, *combo_line);
    case CartChangeKind::replace_combo:
      if (!combo_line) break;
      return replace_combo_line(env, context, c.line_key, *combo_line);
  }
  return fail(VeltoError::validation("change", "unknown change"));
}

}  // namespace

Result<CartView> change_cart_view(const CartEnv& env, std::string_view context, const CartChangeInput& change,
                                  const StoredLine* combo_line) {
  Result<std::vector<CartLineView>> changed = run_change(env, context, change, combo_line);
  if (!changed) return fail(std::move(changed.error()));
  CartView view;
  view.staff_drink_notices = take_staff_drink_notices(env, context);
  if (!view.staff_drink_notices.empty()) {
    // The notices may come of a change made elsewhere: the lines as the cart has them now.
    changed = cart_lines_with_notes(env, context);
    if (!changed) return fail(std::move(changed.error()));
  }
  view.lines = std::move(*changed);
  if (!view.lines.empty()) {
    if (auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources)) name_lines_from_menu(view.lines, **menu);
  }
  auto totals = session_cart_totals(env, context);
  if (!totals) return fail(std::move(totals.error()));
  view.totals = std::move(*totals);
  auto meta = keep_cart_header(env, context, change.started_at);
  if (!meta) return fail(std::move(meta.error()));
  view.meta = std::move(*meta);
  view.deal_suggestions = list_deal_suggestions(env, context);
  view.applied_deals = applied_deal_views(env.store, context);
  view.deal_notices = take_cart_deal_notices(env, context);
  return view;
}

}  // namespace velto::cart
