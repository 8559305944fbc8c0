// Staff drinks in the cart: lines marked as taken from the branch's daily staff pool, their cover
// (the part of one unit the staff benefit pays), the marks taken away where they may no longer
// stand, and the notices that tell staff so.
//
// The staff pool as the cart reads it (parse_staff_pool_settings): "enabled" (a boolean, else
// no), "daily_allowance" (an integer clamped to 0..2,147,483,647, else 0), "eligible_item_ids"
// (the texts of the array); anything that is not an object gives the defaults. The pool is usable
// when enabled with at least one eligible item. The allowance plays no part in the cart.
//
// Re-pricing a cart (recompute_staff_drink_comps):
//   - nothing marked: nothing read or written;
//   - a table's cart: every mark goes (strip_staff_marks), reason `table`;
//   - the walk-in cart, per marked line in order: a line is known NOT eligible when the pool is
//     known and not usable, or known and does not list the item, or the catalog is known and
//     holds no menu item of that id; its mark goes (reason `not_eligible`). A line that is known
//     eligible (pool lists it, catalog holds it) takes its cover as `free_per_unit_minor`. When the
//     pool settings or the catalog cannot be read, nothing is known about the line: it keeps its
//     mark and its cover as they are, so a passing read failure never takes a drink away;
//   - lines are written only when something changed; lines whose key became equal merge into the
//     first (its mark kept, quantities summed);
//   - the dropped marks become notices ("staff_pool.dropped.table" / ".not_eligible" with
//     "{item}" the line's name, in the core's language), appended to kv "cart:staff_notices" in
//     the same transaction, and answered.
// The cover of one line: the item's pricing view (recipe::build_rule_inputs) with the line's
// add-ons, size, unit price, optionals and quantity, through rules::staff_comp_inputs and
// rules::staff_comp_total (every figure clamped to 0..2,147,483,647); `covered_minor` per unit.
// An item whose pricing view has no groups is weighed with the groups of staff_cover_groups.
//
// The pool settings and the catalog are read before the cart's locks (prepare_staff_reprice).
// The held-connection forms run inside the caller's transaction (the follow-up of a line change,
// parking, checkout); the CartEnv forms take the cart lock and run their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/stored_line.h"
#include "core/menu/shared_menu.h"
#include "rules/staff_comp.h"

namespace velto::cart {

enum class StaffDropReason : std::uint8_t { table, not_eligible };

struct DroppedStaffMark {
  std::string item;  // the line's name
  StaffDropReason reason = StaffDropReason::not_eligible;

  bool operator==(const DroppedStaffMark&) const = default;
};

// What the re-pricing knows from outside the cart; none / null: could not be read.
struct StaffRepriceInputs {
  std::optional<rules::StaffPoolSettings> pool;
  std::shared_ptr<const menu::SharedMenu> menu;
};

rules::StaffPoolSettings parse_staff_pool_settings(const json::Value& value);

// The branch's pool settings (section "staff_pool", cached under "cache:staff_pool_settings") and
// the catalog view; a read that fails, a branch without the section, or a catalog without a single
// item (not fetched yet) leaves that part unknown.
StaffRepriceInputs prepare_staff_reprice(const CartEnv& env);

// The groups the cover weighs for an item whose pricing view has none, a group that offers a swap
// add-on (an option of that id among the context's options swaps an ingredient) always left out:
//   - the item's group definitions in the catalog's unified document, when it has any: each
//     keeps its id, effect, legacy type, minimum and required flag, no included list, its options
//     with their price, default flag and availability as the active flag;
//   - else the item's add-on groups as the item sheet shows them (recipe::item_modifier_groups;
//     the optional fields' group left out): effect "adds", the add-on type as legacy type, its
//     minimum and required flag, options active at their price, none default.
std::vector<rules::GroupView> staff_cover_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                                 const rules::ItemContext& context);

// The cover of one unit of `line` for `item` (0 or more).
std::int64_t staff_cover_per_unit(const menu::SharedMenu& menu, const menu::MenuItemView& item, const StoredLine& line);

struct StaffRepricing {
  std::vector<StoredLine> lines;  // in order, not merged
  std::vector<DroppedStaffMark> dropped;
  bool changed = false;
};

// The walk-in re-pricing of `lines`, pure.
StaffRepricing reprice_staff_lines(std::vector<StoredLine> lines, const StaffRepriceInputs& inputs);

// Lines whose key equals an earlier line's add their quantity to it and are left out (merge_line;
// a sum past 64 bits is its validation refusal).
Result<std::vector<StoredLine>> merge_equal_lines(std::vector<StoredLine> lines);

// Every mark of the context's lines goes (reason `table`); lines written only when one went.
Result<std::vector<DroppedStaffMark>> strip_staff_marks(const CartConn& db, std::string_view table_id);

// The notices of `dropped` in `locale`, appended to "cart:staff_notices" (absent or unreadable
// counts as empty) and answered; nothing written for none.
Result<std::vector<std::string>> note_dropped_staff_marks(const CartConn& db, const std::vector<DroppedStaffMark>& dropped,
                                                          std::string_view locale);

// The re-pricing inside the caller's transaction; answers the notices it added.
Result<std::vector<std::string>> recompute_staff_drink_comps(const CartConn& db, const StaffRepriceInputs& inputs,
                                                             std::string_view table_id, std::string_view locale);
// The re-pricing under the cart lock in its own transaction; reports no failure (none: no notices).
std::vector<std::string> recompute_staff_drink_comps(const CartEnv& env, std::string_view table_id);

// The staff step of a line change's follow-up: when one of `views` carries a staff mark, the
// context is re-priced and its views read again; otherwise `views` unchanged.
Result<std::vector<CartLineView>> reprice_after_change(const CartConn& db, const StaffRepriceInputs& inputs,
                                                       std::string_view table_id, std::string_view locale,
                                                       std::vector<CartLineView> views);

// The marked lines of the context, in line order, with their position among all lines.
Result<std::vector<StaffDrinkLine>> cart_staff_drink_lines(const CartConn& db, std::string_view table_id);

// Takes the mark off the first marked line whose key is `line_key`. The line's key loses its staff
// part: its kitchen note moves to the new key (a note already there stays), and a line that already
// has the new key takes its quantity, else it goes back in its place. No line of that key with a
// mark: nothing is written. Neither the pool nor the notices are touched. Answers the context's
// views with their kitchen notes.
Result<std::vector<CartLineView>> unmark_staff_drink(const CartConn& db, std::string_view table_id,
                                                     std::string_view line_key);
// The same under the cart lock, in one transaction: a failure writes nothing.
Result<std::vector<CartLineView>> unmark_staff_drink(const CartEnv& env, std::string_view table_id,
                                                     std::string_view line_key);

// The units marked in the walk-in cart: each marked line's quantity (clamped to 0..2^31-1) but
// the line whose key is `skip_key`; 0 when the cart cannot be read.
std::int64_t marked_staff_units(store::Store& store, const std::optional<std::string>& skip_key);

// The pool a mark is judged against, read by the caller before the cart lock: the settings, the
// business date and the units of that day already in the ledger.
struct StaffMarkPool {
  rules::StaffPoolSettings settings;
  std::string business_date;
  std::int32_t used = 0;
};

// Marks the walk-in line `line_key` as a staff drink, in one transaction under the cart lock:
//   - no such line: validation "line" "that line is no longer in the cart"; a combo line or one
//     with a deal cut of 1 or more: validation "" with "combo.staff_drink" / "deal.staff_drink";
//   - the pool judges the line's item and the note (untrimmed) on `pool.used` plus the other
//     lines' marked units: a refusal is validation "note" (no note) or "item" (the others) with
//     its text. Neither the quantity nor an allowance used up refuses a mark;
//   - the mark keeps the id of a mark the line already carries (else a new one), takes the note
//     and `approval`, and its cover is 0 until the re-pricing that follows the commit;
//   - the line's kitchen note follows it to its new key; a given approval is spent on
//     "staff_drink:" + the mark id in the same transaction (session::record_approval_use).
// Any failure leaves the cart as it was. Answers the walk-in cart's views.
Result<std::vector<CartLineView>> mark_staff_drink(const CartEnv& env, std::string_view line_key,
                                                   std::string_view note,
                                                   const std::optional<api::ApprovalView>& approval,
                                                   const StaffMarkPool& pool);

// Gives the first line of key `line_key` of the context its new note (untrimmed) when it carries a
// mark; a blank note is validation "note" with "staff_pool.refused.note". A missing or unmarked
// line changes nothing. Answers the context's views.
Result<std::vector<CartLineView>> edit_staff_drink_note(const CartEnv& env, std::string_view table_id,
                                                        std::string_view line_key, std::string_view note);

struct CartStaffSummary {
  std::int64_t units = 0;
  std::int64_t comp_minor = 0;
  std::int64_t extras_minor = 0;  // what the staff pay: line totals less their cover

  bool operator==(const CartStaffSummary&) const = default;
};

// The context's staff-drink lines summed; none without one or when the cart cannot be read.
std::optional<CartStaffSummary> cart_staff_summary(store::Store& store, std::string_view table_id);

// Re-prices the context, then answers and empties "cart:staff_notices" (all contexts share it).
// Never fails: an unreadable entry answers nothing and writes nothing.
std::vector<std::string> take_staff_drink_notices(const CartEnv& env, std::string_view table_id);
// The same inside the caller's transaction, a failure of the re-pricing or the take the call's.
Result<std::vector<std::string>> take_staff_drink_notices(const CartConn& db, const StaffRepriceInputs& inputs,
                                                          std::string_view table_id, std::string_view locale);

}  // namespace velto::cart
