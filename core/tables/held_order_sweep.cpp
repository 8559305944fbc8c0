/*
 * Settles the carts' draft ids, then discards this terminal's resumed orders that no cart holds,
 * then gives back as "held" the unheld ones that no other terminal claims. The active ids found in
 * the first step decide both later ones, so the order of the steps is fixed. Each step commits by
 * itself, and the cart lock is held throughout so that those ids stay true to the end.
 */
#include "core/tables/held_order_sweep.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/held_orders.h"
#include "core/store/store_tx.h"
#include "core/tables/held_order_table.h"

namespace velto::tables {
namespace {

constexpr std::string_view kCleanupLog = "held:cleanup_log";
constexpr std::size_t kCleanupLogKept = 200;

using ActiveIds = std::set<std::string, std::less<>>;

struct CartDrafts {
  ActiveIds active;
  // False when a cart naming a draft could not be read: its draft may be live, so the run
  // discards nothing and gives back no claim of this terminal.
  bool complete = true;
};

// The draft ids of the carts with lines; then every cart without lines forgets its draft id.
Result<CartDrafts> settle_cart_drafts(const cart::CartConn& db) {
  auto contexts = cart::cart_context_keys(db);
  if (!contexts) return fail(std::move(contexts.error()));
  CartDrafts drafts;
  ActiveIds& active = drafts.active;
  std::vector<std::string> emptied;
  for (const std::string& context : *contexts) {
    const std::optional<std::string> draft = cart::cart_draft_id(db, context);
    if (!draft) continue;
    auto lines = cart::load_cart_lines(db, context);
    if (!lines) {
      // The cart goes into neither `active` nor `emptied`, so its header keeps the draft id for a
      // later run.
      drafts.complete = false;
      continue;
    }
    if (lines->empty()) {
      emptied.push_back(context);
    } else {
      active.insert(*draft);
    }
  }
  for (const std::string& context : emptied) {
    // The whole header is loaded and stored again so that only the draft id changes. A cart
    // skipped here still names its draft, but that does not make the id active.
    auto meta = cart::load_cart_meta(db, context);
    if (!meta) continue;
    meta->draft_id.reset();
    (void)cart::store_cart_meta(db, context, *meta);  // a failure skips the context
  }
  return drafts;
}

// `held` must be the copy from before the discard: closing stamps the stored entry with a new
// updated_at, which would then be logged as resumed_at.
json::Value cleanup_entry(const cart::HeldWire& held, std::string_view now) {
  json::Object entry;
  entry.set("cleared_at", json::Value(now));
  entry.set("held_id", json::Value(held.id));
  entry.set("parked_at", json::Value(held.created_at));
  entry.set("resumed_at", json::Value(held.updated_at));
  entry.set("started_by", held.created_by_name ? json::Value(*held.created_by_name) : json::Value());
  // Lines of 2 at 150 and 1 at 200 give 500.
  entry.set("total_minor", json::Value(cart::cart_snapshot_total_minor(held.cart).second));
  return json::Value(std::move(entry));
}

Result<void> append_cleanup_log(const cart::CartConn& db, json::Value entry) {
  json::Array log;
  if (auto text = cart::read_entry(db, kCleanupLog); text && *text) {
    if (auto value = json::parse(**text); value && value->is_array()) log = std::move(*value->as_array());
  }
  log.push_back(std::move(entry));
  // With 200 entries stored and one added, 201 become 200 and the oldest goes; a longer log is cut
  // to 200 as well. The size test keeps `end() - 200` from pointing before the start.
  if (log.size() > kCleanupLogKept) log.erase(log.begin(), log.end() - kCleanupLogKept);
  return cart::write_entry(db, kCleanupLog, json::to_string(json::Value(std::move(log))));
}

// Discards one orphan with its table release and its log entry.
Result<void> discard_orphan(const store::StoreLock& locked, const FloorActor& actor, const cart::HeldWire& orphan,
                            std::vector<std::string>& views) {
  // `orphan` is a separate copy, so it still has the table id that this call clears in the stored
  // list.
  auto closed = close_held_order(locked, orphan.id, "discarded", actor.device_id, actor.now);
  if (!closed) return fail(std::move(closed.error()));
  if (orphan.table_id && !orphan.table_id->empty()) {
    if (auto r = switch_table_hold(locked, actor, orphan.table_id, std::nullopt, false, views); !r) return r;
  }
  // A failed log write is returned as the result, which rolls back the close and the release too.
  return append_cleanup_log(cart::cart_conn(locked), cleanup_entry(orphan, actor.now));
}

bool claimed_elsewhere(const cart::HeldWire& h, std::string_view device_id) {
  return h.claimed_by_device && !h.claimed_by_device->empty() && *h.claimed_by_device != device_id;
}

// Gives back as "held" what is "resumed" and held by no cart here nor claimed by another
// terminal; whether anything changed.
bool give_back_unheld(std::vector<cart::HeldWire>& held, const CartDrafts& drafts, const FloorActor& actor) {
  bool changed = false;
  for (cart::HeldWire& h : held) {
    if (h.status != "resumed" || claimed_elsewhere(h, actor.device_id) || drafts.active.contains(h.id)) continue;
    // Claims of other terminals are already skipped, so a claim seen here is this terminal's own,
    // and the unread cart may hold the order.
    if (!drafts.complete && h.claimed_by_device && !h.claimed_by_device->empty()) continue;
    h.status = "held";
    h.claimed_by_device.reset();
    cart::mark_held_changed(h, actor.now);
    changed = true;
  }
  return changed;
}

}  // namespace

void sweep_held_orders(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor) {
  auto held_cart = cart_lock.lock();
  auto active = store::write_in_store_tx(store, [](const store::StoreLock& locked, std::vector<std::string>&) {
    return settle_cart_drafts(cart::cart_conn(locked));
  });
  if (!active) return;

  std::vector<cart::HeldWire> orphans;
  if (active->complete) {
    // A failed load yields no orphans, so nothing is discarded.
    for (cart::HeldWire& h : cart::load_held_mirror(store).value_or(std::vector<cart::HeldWire>{})) {
      if (h.status == "resumed" && h.claimed_by_device == actor.device_id && !active->active.contains(h.id)) {
        orphans.push_back(std::move(h));
      }
    }
  }
  for (const cart::HeldWire& orphan : orphans) {
    (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
      return discard_orphan(locked, actor, orphan, views);
    });
  }

  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const cart::CartConn db = cart::cart_conn(locked);
    // Loaded afresh because the discards have rewritten the list; saving the earlier copy would
    // bring the orphans back.
    auto held = cart::load_held_mirror(db);
    if (!held) return fail(std::move(held.error()));
    if (!give_back_unheld(*held, *active, actor)) return {};
    return cart::save_held_mirror(db, *held);
  });
}

}  // namespace velto::tables
