/*
 * Sets, removes, restores and replaces lines of a stored cart, and lets go of its draft once no
 * line is left. Each step loads the whole list, edits it in memory and stores it again, so the
 * read and the write must share the caller's transaction. The CartConn forms answer views of the
 * stored lines, while the CartEnv forms hand the same steps to change_lines. The follow-up after a
 * change refreshes the deals and then the staff prices, from inputs that prepare_follow_up
 * collects beforehand.
 */
#include "core/cart/line_changes.h"

#include <algorithm>

#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"

namespace velto::cart {
namespace {

// Stores the lines, settles an emptied cart and answers the lines.
Result<std::vector<StoredLine>> store_and_settle(const CartConn& db, std::string_view table_id,
                                                 std::vector<StoredLine> lines, std::string_view device_id,
                                                 std::string_view now) {
  // The lines are stored first; settling gets just their count and, when that is zero, goes on to
  // the draft and the held order.
  if (auto r = store_cart_lines(db, table_id, lines); !r) return fail(std::move(r.error()));
  if (auto r = settle_emptied_cart(db, table_id, lines.size(), device_id, now); !r) return fail(std::move(r.error()));
  return lines;
}

// The views of a step that answers the stored lines.
Result<std::vector<CartLineView>> stored_line_views_of(Result<std::vector<StoredLine>> lines) {
  if (!lines) return fail(std::move(lines.error()));
  return cart_line_views(*lines);
}

// Writes an empty list instead of deleting the entry, so a later restore reads zero lines and
// merges nothing.
Result<void> empty_last_removed(const CartConn& db, std::string_view table_id) {
  return write_entry(db, cart_key(entry::last_removed, table_id), "[]");
}

Result<std::vector<StoredLine>> set_stored_line_qty(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, std::int64_t qty,
                                                    std::string_view device_id, std::string_view now) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  const auto has_key = [&](const StoredLine& l) { return cart_line_key(l) == line_key; };
  // Zero or less takes out every line with the key and, unlike remove_stored_line, does not record
  // them for a restore. A positive quantity goes to the first match. A key that no line has is no
  // error: the list is stored again as it was.
  if (qty <= 0) {
    std::erase_if(*lines, has_key);
  } else if (const auto it = std::find_if(lines->begin(), lines->end(), has_key); it != lines->end()) {
    // The check runs on a copy, so a refused quantity ends the call with the list neither changed
    // nor stored.
    StoredLine changed = *it;
    changed.qty = qty;
    if (auto ok = check_line_not_negative(changed); !ok) return fail(std::move(ok.error()));
    *it = std::move(changed);
  }
  return store_and_settle(db, table_id, std::move(*lines), device_id, now);
}

Result<std::vector<StoredLine>> remove_stored_line(const CartConn& db, std::string_view table_id,
                                                   std::string_view line_key, std::string_view device_id,
                                                   std::string_view now) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  std::vector<StoredLine> removed;
  std::vector<StoredLine> kept;
  kept.reserve(lines->size());
  // One pass splits the list and keeps the stored order in both halves. The key is worked out
  // before push_back moves the line away.
  for (StoredLine& l : *lines) (cart_line_key(l) == line_key ? removed : kept).push_back(std::move(l));
  // A key without a line leaves the earlier removal restorable. Otherwise the new one replaces it:
  // after removing A and then B, a restore brings back B alone.
  if (!removed.empty()) {
    if (auto r = write_entry(db, cart_key(entry::last_removed, table_id), stored_lines_text(removed)); !r) {
      return fail(std::move(r.error()));
    }
  }
  return store_and_settle(db, table_id, std::move(kept), device_id, now);
}

Result<std::vector<StoredLine>> restore_stored_lines(const CartConn& db, std::string_view table_id) {
  auto removed = read_record<std::vector<StoredLine>>(db, cart_key(entry::last_removed, table_id));
  if (!removed) return fail(std::move(removed.error()));
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  for (StoredLine& back : *removed) {
    // merge_line decides how a returning line joins those now in the cart. If it refuses one, the
    // call ends before either entry is written, so the removed lines can still be restored later.
    if (auto merged = merge_line(*lines, std::move(back)); !merged) return fail(std::move(merged.error()));
  }
  // Emptied together with the restore, so that a second restore does not add the same lines again.
  if (auto r = empty_last_removed(db, table_id); !r) return fail(std::move(r.error()));
  if (auto r = store_cart_lines(db, table_id, *lines); !r) return fail(std::move(r.error()));
  return lines;
}

}  // namespace

// Collects from the env what the follow-up needs, because refresh_cart_after_change gets a
// CartConn and no env. Call it first and pass the result on.
Result<FollowUpInputs> prepare_follow_up(const CartEnv& env) {
  FollowUpInputs inputs;
  inputs.deals = load_deal_catalog(env, SellMoment::in_transaction);
  inputs.staff = prepare_staff_reprice(env);
  inputs.locale = env.locale;
  return inputs;
}

namespace {

// The deal refresh over `changed` (the views, or the lines as stored), then the staff step, which
// re-prices from the store itself, only when a line carries a mark.
template <class Changed>
Result<std::vector<CartLineView>> run_follow_up(const CartConn& db, const FollowUpInputs& inputs,
                                                std::string_view table_id, Changed changed) {
  // The staff step takes the views that the deal step answers, so the two cannot change places. A
  // failed deal refresh ends the follow-up before any staff price is touched.
  auto views_after_deals = refresh_deals_after_line_change(db, table_id, inputs.deals, std::move(changed));
  if (!views_after_deals) return views_after_deals;
  return reprice_after_change(db, inputs.staff, table_id, inputs.locale, std::move(*views_after_deals));
}

}  // namespace

Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange,
                                                            std::vector<CartLineView> views) {
  return run_follow_up(db, inputs, table_id, std::move(views));
}

Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange,
                                                            std::vector<StoredLine> lines) {
  // The lines move into one shared, read-only vector, so passing them on copies a pointer and not
  // the lines.
  return run_follow_up(db, inputs, table_id, std::make_shared<const std::vector<StoredLine>>(std::move(lines)));
}

Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange,
                                                            SharedLines lines) {
  return run_follow_up(db, inputs, table_id, std::move(lines));
}

// This form and the other CartConn forms that answer views stop at the stored lines: they run no
// deal or staff follow-up, which is left to refresh_cart_after_change.
Result<std::vector<CartLineView>> set_cart_line_qty(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, std::int64_t qty,
                                                    std::string_view device_id, std::string_view now) {
  return stored_line_views_of(set_stored_line_qty(db, table_id, line_key, qty, device_id, now));
}

Result<std::vector<CartLineView>> remove_cart_line(const CartConn& db, std::string_view table_id,
                                                   std::string_view line_key, std::string_view device_id,
                                                   std::string_view now) {
  return stored_line_views_of(remove_stored_line(db, table_id, line_key, device_id, now));
}

Result<std::vector<CartLineView>> restore_removed_lines(const CartConn& db, std::string_view table_id) {
  return stored_line_views_of(restore_stored_lines(db, table_id));
}

Result<std::vector<CartLineView>> replace_cart_line(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, StoredLine line) {
  return stored_line_views_of(replace_stored_line(db, table_id, line_key, std::move(line)));
}

Result<std::vector<StoredLine>> replace_stored_line(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, StoredLine line) {
  if (auto ok = check_line_not_negative(line); !ok) return fail(std::move(ok.error()));
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  const auto old = std::find_if(lines->begin(), lines->end(), [&](const StoredLine& l) { return cart_line_key(l) == line_key; });
  // The line may have gone since the caller last saw the cart. Here that is a refusal, while
  // setting a quantity or removing by an unknown key succeeds without effect on the lines.
  if (old == lines->end()) return fail(VeltoError::validation("line", std::string(kLineGoneText)));
  // Has to come before the erase, after which old is no longer valid. For the same item the stored
  // mark wins over whatever the caller passed; for another item the incoming line keeps its own.
  if (line.item_id == old->item_id) line.staff_drink = old->staff_drink;
  // erase answers the position behind the old line, whose index is now the old line's place. With
  // lines A, B, C, replacing B gives place 1: a new key D makes A, D, C, while a new key C goes
  // through merge_line into the remaining A, C.
  const auto place = lines->erase(old) - lines->begin();
  const std::string key = cart_line_key(line);
  // Looked up after the erase, so a line that keeps its key is not taken for a duplicate of itself
  // and returns to its place.
  const bool merges = std::any_of(lines->begin(), lines->end(), [&](const StoredLine& l) { return cart_line_key(l) == key; });
  if (merges) {
    if (auto merged = merge_line(*lines, std::move(line)); !merged) return fail(std::move(merged.error()));
  } else {
    lines->insert(lines->begin() + place, std::move(line));
  }
  if (auto r = store_cart_lines(db, table_id, *lines); !r) return fail(std::move(r.error()));
  return lines;
}

Result<void> settle_emptied_cart(const CartConn& db, std::string_view table_id, std::size_t lines_left,
                                 std::string_view device_id, std::string_view now) {
  if (lines_left != 0) return {};
  // A cart without a draft id keeps its last removed lines, so taking out its single line can
  // still be undone. With a draft id they are emptied below, and that removal can no longer be
  // restored.
  if (!cart_draft_id(db, table_id)) return {};
  // Runs while the meta still carries the draft id. If the release fails, the call returns before
  // the id is cleared.
  if (auto r = release_resumed_held_order(db, table_id, device_id, now); !r) return r;
  auto meta = load_cart_meta(db, table_id);
  if (!meta) return fail(std::move(meta.error()));
  meta->draft_id.reset();
  if (auto r = store_cart_meta(db, table_id, *meta); !r) return r;
  return empty_last_removed(db, table_id);
}

Result<std::vector<CartLineView>> set_cart_line_qty(const CartEnv& env, std::string_view table_id,
                                                    std::string_view line_key, std::int64_t qty) {
  // Device and time are read once, ahead of change_lines, so a held order given back by this
  // change gets this one stamp.
  const std::string device = env.device_id();
  const std::string now = env.now();
  return change_lines(env, table_id, LineChange::changed,
                      [&](const CartConn& db) { return set_stored_line_qty(db, table_id, line_key, qty, device, now); });
}

Result<std::vector<CartLineView>> remove_cart_line(const CartEnv& env, std::string_view table_id,
                                                   std::string_view line_key) {
  const std::string device = env.device_id();
  const std::string now = env.now();
  return change_lines(env, table_id, LineChange::removed,
                      [&](const CartConn& db) { return remove_stored_line(db, table_id, line_key, device, now); });
}

// Needs neither device nor time: restoring does not settle the cart, so no held order is given
// back here.
Result<std::vector<CartLineView>> restore_removed_lines(const CartEnv& env, std::string_view table_id) {
  return change_lines(env, table_id, LineChange::changed,
                      [&](const CartConn& db) { return restore_stored_lines(db, table_id); });
}

}  // namespace velto::cart
