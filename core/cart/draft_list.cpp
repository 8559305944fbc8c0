/*
 * Turns the stored held orders into rows for the order list, after folding carts parked in the
 * older form into those held orders. A listing runs in a fixed order: the move, then the caller's
 * sweep, then a fresh read, so the rows show what both of them wrote. The move does its reads and
 * writes inside one change_cart call and leaves the conversion to a function that touches no
 * store. Filtering and sorting work on pointers into the loaded list, which must stay in place
 * until the rows are built.
 */
#include "core/cart/draft_list.h"

#include <algorithm>

#include "base/time/stamp_key.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_snapshot.h"

namespace velto::cart {

std::vector<HeldWire> convert_legacy_drafts(std::span<const StoredDraft> drafts, std::string_view branch_id,
                                            std::string_view device_id) {
  std::vector<HeldWire> out;
  out.reserve(drafts.size());
  for (const StoredDraft& d : drafts) {
    json::Object cart;
    cart.set("discount_id", json::Value());
    cart.set("lines", json::to_value(d.lines));
    HeldWire h;
    h.id = d.id;
    h.branch_id = std::string(branch_id);
    h.name = d.name;
    h.cart = json::Value(std::move(cart));
    h.status = "held";
    h.device_id = std::string(device_id);
    h.revision = 1;
    h.created_at = d.created_at;
    h.updated_at = d.created_at;
    out.push_back(std::move(h));
  }
  return out;
}

Result<bool> move_legacy_drafts(CartLock& lock, store::Store& store, std::string_view branch_id,
                                std::string_view device_id) {
  return change_cart(lock, store, [&](const CartConn& db) -> Result<bool> {
    auto text = read_entry(db, entry::drafts);
    if (!text) return std::unexpected(text.error());
    if (!*text) return false;
    // One draft that does not parse fails the whole array. The return below comes before both
    // writes, so the stored text survives.
    auto drafts = json::from_json<std::vector<StoredDraft>>(**text);
    if (!drafts || drafts->empty()) return false;
    auto held = load_held_mirror(db);
    if (!held) return std::unexpected(held.error());
    for (HeldWire& moved : convert_legacy_drafts(*drafts, branch_id, device_id)) {
      // `held` grows as drafts join it, so this check also catches ids repeated among the drafts.
      // With H1 held and drafts D1, D1, H1, only the first D1 is added.
      const bool known = std::any_of(held->begin(), held->end(), [&](const HeldWire& h) { return h.id == moved.id; });
      if (!known) held->push_back(std::move(moved));
    }
    // The entry is emptied even if each draft was dropped as known, so the next call stops at the
    // empty check above.
    if (auto r = write_entry(db, entry::drafts, "[]"); !r) return std::unexpected(r.error());
    if (auto r = save_held_mirror(db, *held); !r) return std::unexpected(r.error());
    return true;
  });
}

std::vector<DraftView> draft_views(std::span<const HeldWire> held, std::string_view device_id,
                                   std::string_view user_id) {
  std::vector<const HeldWire*> kept;
  for (const HeldWire& h : held) {
    // An empty claim compares unequal to any device id, so a resumed order that nobody claims is
    // listed too.
    if (h.status == "held" || (h.status == "resumed" && h.claimed_by_device != device_id)) kept.push_back(&h);
  }
  std::vector<std::pair<StampKey, const HeldWire*>> ordered;
  ordered.reserve(kept.size());
  for (const HeldWire* h : kept) ordered.emplace_back(StampKey::of(h->created_at), h);
  // The comparison must stay strict: with >= two equal stamps would each sort before the other,
  // which std::stable_sort does not allow.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<DraftView> out;
  out.reserve(ordered.size());
  for (const auto& [stamp, h] : ordered) {
    const auto [count, total] = cart_snapshot_total_minor(h->cart);
    // Only two non-empty ids that differ set the flag: creator u2 marks the row for u1, but not
    // when nobody is signed in.
    const bool other = h->created_by && !h->created_by->empty() && !user_id.empty() && *h->created_by != user_id;
    out.push_back(DraftView{.id = h->id,
                            .name = h->name,
                            .item_count = count,
                            .total_minor = total,
                            .created_at = h->created_at,
                            .table_id = h->table_id,
                            .table_label = h->table_label,
                            .resumed = h->status == "resumed",
                            .started_by_other = other,
                            .started_by_name = h->created_by_name});
  }
  return out;
}

Result<std::vector<DraftView>> list_cart_drafts(const CartEnv& env, const std::function<void()>& sweep) {
  const std::string device_id = env.device_id();
  // The move is upkeep: whatever stops it, the list is still answered and the next call retries.
  if (auto branch = env.session.branch_id()) (void)move_legacy_drafts(env.lock, env.store, *branch, device_id);
  if (sweep) sweep();
  const std::optional<session::SessionSnapshot> signed_in = env.session.snapshot();
  auto held = load_held_mirror(env.store);
  if (!held) return std::unexpected(held.error());
  return draft_views(*held, device_id, signed_in ? std::string_view(signed_in->user_id) : std::string_view());
}

}  // namespace velto::cart

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::cart {
// A key added to or dropped from json_fields stops the build here, since it changes which stored
// drafts still parse.
static_assert(json::field_count<StoredDraft>() == 4);
}  // namespace velto::cart
