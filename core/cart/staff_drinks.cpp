/*
 * Keeps the staff-drink marks of a cart in step with the pool settings and the menu. Marking,
 * unmarking and note edits change stored lines; the recompute functions then drop marks that no
 * longer hold, refresh the free amount per unit and queue a notice for each dropped mark. Settings
 * and menu are read by prepare_staff_reprice outside the cart change and passed in, so the
 * functions taking a CartConn work from the inputs they are given. A mark is part of what
 * cart_line_key sees, so setting or removing one has to carry the kitchen note along, and removal
 * can make two lines equal.
 */
#include "core/cart/staff_drinks.h"

#include <algorithm>
#include <limits>

#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/kitchen_notes.h"
#include "core/recipe/modifier_groups.h"
#include "core/recipe/rule_inputs.h"
#include "base/uuid.h"
#include "core/session/approval_use.h"
#include "core/session/branch_settings.h"
#include "core/text/catalog.h"

namespace velto::cart {

namespace {

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// Holds a value between 0 and 2147483647: -5 gives 0 and 3000000000 gives 2147483647. Negative
// amounts are therefore lost here, not passed on.
std::int32_t clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kI32Max)); }

bool pool_usable(const rules::StaffPoolSettings& pool) { return pool.enabled && !pool.eligible_item_ids.empty(); }

bool pool_lists(const rules::StaffPoolSettings& pool, std::string_view item_id) {
  return std::find(pool.eligible_item_ids.begin(), pool.eligible_item_ids.end(), item_id) !=
         pool.eligible_item_ids.end();
}

// Known eligibility of one line: true / false, or none when the pool or the catalog is unknown.
std::optional<bool> known_eligible(const StoredLine& line, const StaffRepriceInputs& in) {
  // Either source can rule the item out alone, but a yes needs both. With the pool unknown, an
  // item missing from the menu gives false, while an item on the menu gives none.
  if (in.pool && (!pool_usable(*in.pool) || !pool_lists(*in.pool, line.item_id))) return false;
  if (in.menu && menu::find_menu_item(*in.menu, line.item_id) == nullptr) return false;
  if (!in.pool || !in.menu) return std::nullopt;
  return true;
}

std::string notice_text(const DroppedStaffMark& mark, std::string_view locale) {
  std::string text = text::catalog_lookup(locale, mark.reason == StaffDropReason::table
                                                      ? "staff_pool.dropped.table"
                                                      : "staff_pool.dropped.not_eligible");
  constexpr std::string_view kItem = "{item}";
  // The search goes on after the inserted name, so a name that itself contains "{item}" is not
  // replaced again, which would never end.
  for (std::size_t at = text.find(kItem); at != std::string::npos; at = text.find(kItem, at + mark.item.size())) {
    text.replace(at, kItem.size(), mark.item);
  }
  return text;
}

// Whether the add-on of that id (among the context's options) swaps an ingredient.
bool option_swaps(const rules::ItemContext& context, std::string_view option_id) {
  // The first option with this id decides; an id the context does not hold counts as no swap.
  for (const rules::OptionView& o : context.options) {
    if (o.id == option_id) return rules::option_swap_target(o).has_value();
  }
  return false;
}

}  // namespace

// Builds the option groups used for the cover when the rule inputs bring none. Groups defined on
// the unified item win; without them the item's modifier groups are used. In both cases one
// swapping option leaves out its whole group, not just that option.
std::vector<rules::GroupView> staff_cover_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                                 const rules::ItemContext& context) {
  std::vector<rules::GroupView> out;
  const menu::UnifiedItem* defined = menu.unified ? menu::find_unified_item(*menu.unified, item.id) : nullptr;
  if (defined != nullptr && !defined->modifier_groups.empty()) {
    for (const menu::UnifiedGroup& g : defined->modifier_groups) {
      if (std::any_of(g.options.begin(), g.options.end(),
                      [&](const menu::UnifiedOption& o) { return option_swaps(context, o.id); })) {
        continue;
      }
      rules::GroupView& v = out.emplace_back();
      v.id = g.group_id;
      v.min = g.min;
      v.is_required = g.is_required;
      v.effect = g.effect;
      v.legacy_type = g.legacy_addon_type;
      for (const menu::UnifiedOption& o : g.options) {
        v.options.push_back({o.id, o.price, std::nullopt, o.is_default, o.is_available});
      }
    }
    return out;
  }
  for (const recipe::ModifierGroupView& g : recipe::item_modifier_groups(menu, item)) {
    // Optional groups are left out because staff_cover_per_unit sums the line's optionals
    // separately.
    if (g.kind == recipe::ModifierGroupKind::optional) continue;
    if (std::any_of(g.options.begin(), g.options.end(),
                    [&](const recipe::ModifierOptionView& o) { return option_swaps(context, o.id); })) {
      continue;
    }
    rules::GroupView& v = out.emplace_back();
    v.id = g.id;
    v.min = g.min;
    v.is_required = g.required;
    v.effect = "adds";
    v.legacy_type = g.addon_type;
    // These groups carry no default or availability here, so each option is entered as not default
    // and available.
    for (const recipe::ModifierOptionView& o : g.options) v.options.push_back({o.id, o.price_minor, std::nullopt, false, true});
  }
  return out;
}

// Reads the settings leniently: a value that is not an object, or a member that is missing, leaves
// the defaults, and entries of the id list that are not strings are skipped. A pool left without
// ids is not usable, whatever its enabled flag says.
rules::StaffPoolSettings parse_staff_pool_settings(const json::Value& value) {
  rules::StaffPoolSettings out;
  if (!value.is_object()) return out;
  if (const json::Value* e = value.find("enabled")) out.enabled = e->as_bool().value_or(false);
  if (const json::Value* a = value.find("daily_allowance")) {
    // A signed allowance is clamped, so -3 becomes 0. A number available only as unsigned is taken
    // as the 32-bit maximum.
    if (a->is_i64()) {
      out.daily_allowance = clamp32(*a->as_i64());
    } else if (a->is_u64()) {
      out.daily_allowance = static_cast<std::int32_t>(kI32Max);
    }
  }
  if (const json::Value* ids = value.find("eligible_item_ids"); ids != nullptr && ids->is_array()) {
    for (const json::Value& id : *ids->as_array()) {
      if (const std::string* s = id.as_string()) out.eligible_item_ids.push_back(*s);
    }
  }
  return out;
}

// Leaves a source unset when it cannot be read, which is different from a source that says no: an
// unset one keeps existing marks from being dropped on its account, through the none of
// known_eligible.
StaffRepriceInputs prepare_staff_reprice(const CartEnv& env) {
  StaffRepriceInputs in;
  if (auto read = session::read_branch_settings(env.store, env.session, session::kStaffPoolSettings);
      read && read->value) {
    in.pool = parse_staff_pool_settings(*read->value);
  }
  // A catalog without a single item has not arrived yet: it says nothing about any drink.
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (menu && *menu && !(*menu)->items.empty()) in.menu = *menu;
  return in;
}

// Works out how much of one unit the pool covers by handing the line's prices and quantities, held
// to 32 bits, to the staff comp rule. `line` must belong to `item`, since the groups come from one
// and the prices from the other.
std::int64_t staff_cover_per_unit(const menu::SharedMenu& menu, const menu::MenuItemView& item, const StoredLine& line) {
  rules::ItemContext context = recipe::build_rule_inputs(menu, item, menu.addons);
  // The groups depend on the context's options to spot swaps, so the context has to be built
  // first.
  if (context.item.groups.empty()) context.item.groups = staff_cover_groups(menu, item, context);
  rules::StaffCompLine comp;
  for (const StoredAddon& a : line.addons) {
    comp.addons.push_back({a.addon_item_id, clamp32(a.price_modifier_minor), clamp32(a.qty)});
  }
  comp.size_label = line.size_label;
  comp.unit_price_minor = clamp32(line.unit_price_minor);
  std::int64_t optionals = 0;
  for (const StoredOptional& o : line.optionals) {
    // Both the addend and the running sum are held to plus or minus 2147483647, so the 64-bit
    // addition cannot overflow. Negative optionals may offset others: 500 and -200 give 300, and
    // only a negative end result becomes 0 below.
    optionals = std::clamp<std::int64_t>(optionals + std::clamp<std::int64_t>(o.price_minor, -kI32Max, kI32Max),
                                         -kI32Max, kI32Max);
  }
  comp.optionals_minor = clamp32(optionals);
  comp.qty = clamp32(line.qty);
  comp.cover = true;
  return rules::staff_comp_total(rules::staff_comp_inputs(context.item, comp)).covered_minor;
}

// Rebuilds the cart by feeding each line to merge_line against those already taken. It is needed
// after marks are removed: a line that was apart only by its mark may now equal an ordinary one.
Result<std::vector<StoredLine>> merge_equal_lines(std::vector<StoredLine> lines) {
  std::vector<StoredLine> out;
  out.reserve(lines.size());
  for (StoredLine& line : lines) {
    if (auto merged = merge_line(out, std::move(line)); !merged) return fail(merged.error());
  }
  return out;
}

// Touches marked lines only and reports through `changed` whether there is anything to store. It
// does not merge; the caller does that before storing.
StaffRepricing reprice_staff_lines(std::vector<StoredLine> lines, const StaffRepriceInputs& inputs) {
  StaffRepricing out;
  for (StoredLine& line : lines) {
    if (!line.staff_drink) continue;
    const std::optional<bool> eligible = known_eligible(line, inputs);
    if (!eligible) continue;  // nothing known: the mark stays as it is
    if (!*eligible) {
      out.dropped.push_back({line.name, StaffDropReason::not_eligible});
      line.staff_drink.reset();
      out.changed = true;
      continue;
    }
    // Both dereferences hold because a yes from known_eligible means that the menu is present and
    // lists the item.
    const std::int64_t cover =
        staff_cover_per_unit(*inputs.menu, *menu::find_menu_item(*inputs.menu, line.item_id), line);
    if (cover != line.staff_drink->free_per_unit_minor) {
      line.staff_drink->free_per_unit_minor = cover;
      out.changed = true;
    }
  }
  out.lines = std::move(lines);
  return out;
}

// Removes every mark of a cart, whatever the item, and answers what was dropped. Without a mark it
// returns before any write.
Result<std::vector<DroppedStaffMark>> strip_staff_marks(const CartConn& db, std::string_view table_id) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(lines.error());
  std::vector<DroppedStaffMark> dropped;
  for (StoredLine& line : *lines) {
    if (!line.staff_drink) continue;
    dropped.push_back({line.name, StaffDropReason::table});
    line.staff_drink.reset();
  }
  if (dropped.empty()) return dropped;
  auto merged = merge_equal_lines(std::move(*lines));
  if (!merged) return fail(merged.error());
  if (auto stored = store_cart_lines(db, table_id, *merged); !stored) return fail(stored.error());
  return dropped;
}

// Adds one text per dropped mark to the end of the stored queue, so notices not yet taken survive.
// The answer holds only the new texts: with two queued and one drop, three are stored and one is
// returned.
Result<std::vector<std::string>> note_dropped_staff_marks(const CartConn& db, const std::vector<DroppedStaffMark>& dropped,
                                                          std::string_view locale) {
  std::vector<std::string> added;
  if (dropped.empty()) return added;
  auto notices = read_record<std::vector<std::string>>(db, entry::staff_notices);
  if (!notices) return fail(notices.error());
  for (const DroppedStaffMark& mark : dropped) {
    added.push_back(notice_text(mark, locale));
    notices->push_back(added.back());
  }
  if (auto w = write_entry(db, entry::staff_notices, json::to_json(*notices)); !w) return fail(w.error());
  return added;
}

// Brings one cart's marks up to date and answers the notices this added. The work is chosen by the
// table id: marks are kept and repriced only in the cart with the empty id, and any table's cart
// loses them all.
Result<std::vector<std::string>> recompute_staff_drink_comps(const CartConn& db, const StaffRepriceInputs& inputs,
                                                             std::string_view table_id, std::string_view locale) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(lines.error());
  if (std::none_of(lines->begin(), lines->end(), [](const StoredLine& l) { return l.staff_drink.has_value(); })) {
    return std::vector<std::string>();
  }
  std::vector<DroppedStaffMark> dropped;
  if (!table_id.empty()) {
    auto stripped = strip_staff_marks(db, table_id);
    if (!stripped) return fail(stripped.error());
    dropped = std::move(*stripped);
  } else {
    StaffRepricing repriced = reprice_staff_lines(std::move(*lines), inputs);
    // A dropped mark also sets `changed`, so leaving here cannot lose a notice.
    if (!repriced.changed) return std::vector<std::string>();
    auto merged = merge_equal_lines(std::move(repriced.lines));
    if (!merged) return fail(merged.error());
    if (auto stored = store_cart_lines(db, table_id, *merged); !stored) return fail(stored.error());
    dropped = std::move(repriced.dropped);
  }
  return note_dropped_staff_marks(db, dropped, locale);
}

std::vector<std::string> recompute_staff_drink_comps(const CartEnv& env, std::string_view table_id) {
  // A cart without a staff drink has nothing to re-price: no settings or menu read, no write.
  auto held = read_cart(env.store, [&](const CartConn& db) { return load_cart_lines(db, table_id); });
  if (held && std::none_of(held->begin(), held->end(), [](const StoredLine& l) { return l.staff_drink.has_value(); })) {
    return {};
  }
  const StaffRepriceInputs inputs = prepare_staff_reprice(env);
  const std::string locale = env.locale;
  // The lines are loaded again inside the change, so the check above only saves work and decides
  // nothing about what is written. A failed change is answered as no notices.
  auto notices = change_cart(env.lock, env.store, [&](const CartConn& db) {
    return recompute_staff_drink_comps(db, inputs, table_id, locale);
  });
  return notices ? std::move(*notices) : std::vector<std::string>();
}

// Passes the caller's views straight back when none is marked. Otherwise it reprices and builds
// new views, because merging can alter both the number and the positions of the lines.
Result<std::vector<CartLineView>> reprice_after_change(const CartConn& db, const StaffRepriceInputs& inputs,
                                                       std::string_view table_id, std::string_view locale,
                                                       std::vector<CartLineView> views) {
  if (std::none_of(views.begin(), views.end(), [](const CartLineView& v) { return v.staff_drink.has_value(); })) {
    return views;
  }
  if (auto notices = recompute_staff_drink_comps(db, inputs, table_id, locale); !notices) {
    return fail(notices.error());
  }
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(lines.error());
  return cart_line_views(*lines);
}

// Splits each marked line into its total and the part that is free. The index is the position
// among all lines of the cart, not among the marked ones.
Result<std::vector<StaffDrinkLine>> cart_staff_drink_lines(const CartConn& db, std::string_view table_id) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(lines.error());
  std::vector<StaffDrinkLine> out;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const StoredLine& line = (*lines)[i];
    if (!line.staff_drink) continue;
    const std::int64_t total = stored_line_total_minor(line).value_or(INT64_MAX);
    std::int64_t free = 0;
    if (line.qty >= 1 && line.staff_drink->free_per_unit_minor >= 1) {
      // The product is formed in 128 bits because two 64-bit factors can overflow. It is then
      // capped by the line's total, never below 0: 2 units at 300 free with a total of 500 give
      // 500.
      const __int128 product = static_cast<__int128>(line.qty) * line.staff_drink->free_per_unit_minor;
      free = static_cast<std::int64_t>(std::min<__int128>(product, std::max<std::int64_t>(total, 0)));
    }
    out.push_back({static_cast<std::uint32_t>(i), line.qty, total, free});
  }
  return out;
}

// Removes the mark of one line, keeping its place in the cart unless an equal line already exists.
// A key that matches no marked line is not an error: the cart is answered as it stands.
Result<std::vector<CartLineView>> unmark_staff_drink(const CartConn& db, std::string_view table_id,
                                                     std::string_view line_key) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return fail(lines.error());
  const auto found = std::find_if(lines->begin(), lines->end(), [&](const StoredLine& l) {
    return l.staff_drink.has_value() && cart_line_key(l) == line_key;
  });
  if (found == lines->end()) return cart_lines_with_notes(db, table_id);
  // Position and line are saved before the erase, which makes `found` unusable. The line must also
  // be out of the list before the twin search, or it could be compared with itself.
  const auto position = found - lines->begin();
  StoredLine line = std::move(*found);
  lines->erase(found);
  line.staff_drink.reset();
  const std::string new_key = cart_line_key(line);
  // The kitchen note is stored under the line key, and the key has just changed; without this move
  // the note would stay behind under the old key.
  if (auto moved = move_line_kitchen_note(db, table_id, line_key, new_key); !moved) return fail(moved.error());
  const bool twin = std::any_of(lines->begin(), lines->end(), [&](const StoredLine& l) { return cart_line_key(l) == new_key; });
  if (twin) {
    if (auto merged = merge_line(*lines, std::move(line)); !merged) return fail(merged.error());
  } else {
    // Puts the line back where it was: from A, B, C with B unmarked, the list is A, C and then A,
    // B, C again.
    lines->insert(lines->begin() + position, std::move(line));
  }
  if (auto stored = store_cart_lines(db, table_id, *lines); !stored) return fail(stored.error());
  return cart_lines_with_notes(db, table_id);
}

Result<std::vector<CartLineView>> unmark_staff_drink(const CartEnv& env, std::string_view table_id,
                                                     std::string_view line_key) {
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return unmark_staff_drink(db, table_id, line_key); });
}

std::vector<std::string> take_staff_drink_notices(const CartEnv& env, std::string_view table_id) {
  (void)recompute_staff_drink_comps(env, table_id);
  return take_notices(env.lock, env.store, entry::staff_notices);
}

// Recomputes first so that marks dropped by this very call are among the notices taken. Here a
// failed recompute is returned and the queue is left alone, while the overload above ignores it
// and takes the queue anyway.
Result<std::vector<std::string>> take_staff_drink_notices(const CartConn& db, const StaffRepriceInputs& inputs,
                                                          std::string_view table_id, std::string_view locale) {
  if (auto r = recompute_staff_drink_comps(db, inputs, table_id, locale); !r) return fail(std::move(r.error()));
  return take_notice_queue(db, entry::staff_notices);
}

// Counts the marked units of the cart with the empty table id, leaving out the line with
// `skip_key` when one is given. A cart that cannot be read counts as 0.
std::int64_t marked_staff_units(store::Store& store, const std::optional<std::string>& skip_key) {
  auto lines = load_cart_lines(store, "");
  if (!lines) return 0;
  std::int64_t units = 0;
  for (const StoredLine& line : *lines) {
    if (!line.staff_drink) continue;
    if (skip_key && cart_line_key(line) == *skip_key) continue;
    units = std::min<std::int64_t>(units + clamp32(line.qty), kI32Max);
  }
  return units;
}

// Marks one line of the cart with the empty table id after checking the line, then the pool.
// Storing, moving the note and recording the approval happen in one cart change; the free amount
// is worked out afterwards by a recompute, whose failure does not undo the mark.
Result<std::vector<CartLineView>> mark_staff_drink(const CartEnv& env, std::string_view line_key,
                                                   std::string_view note,
                                                   const std::optional<api::ApprovalView>& approval,
                                                   const StaffMarkPool& pool) {
  auto marked = change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<void> {
    auto lines = load_cart_lines(db, "");
    if (!lines) return fail(lines.error());
    // The keys are taken before the mark is set and run parallel to the lines, so the loop below
    // can compare by index.
    const std::vector<std::string> keys = cart_line_keys(*lines);
    const auto at = std::find(keys.begin(), keys.end(), line_key);
    if (at == keys.end()) return fail(VeltoError::validation("line", "that line is no longer in the cart"));
    StoredLine& line = (*lines)[static_cast<std::size_t>(at - keys.begin())];
    if (line.combo) return fail(VeltoError::validation("", text::catalog_lookup(env.locale, "combo.staff_drink")));
    if (line.deal_cut >= 1) return fail(VeltoError::validation("", text::catalog_lookup(env.locale, "deal.staff_drink")));
    std::int64_t others = 0;
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const StoredLine& other = (*lines)[i];
      // The line being marked is left out, so marking it again does not count it twice. With 3
      // already used and other marked lines of 2 and 1, the rule is given 6.
      if (other.staff_drink && keys[i] != line_key) others = std::min<std::int64_t>(others + clamp32(other.qty), kI32Max);
    }
    const auto decision = rules::judge_staff_drink(pool.settings, pool.business_date, line.item_id, note,
                                                   clamp32(std::int64_t{pool.used} + others));
    if (decision.refusal) {
      const bool no_note = *decision.refusal == rules::StaffDrinkRefusal::noteRequired;
      // The refusal's numeric value is the index into this array, so its order has to follow the
      // enum's.
      static constexpr std::string_view kKeys[] = {"staff_pool.refused.off", "staff_pool.refused.no_items",
                                                   "staff_pool.refused.item", "staff_pool.refused.note"};
      return fail(VeltoError::validation(no_note ? "note" : "item",
                                         text::catalog_lookup(env.locale, kKeys[static_cast<int>(*decision.refusal)])));
    }
    StoredStaffMark mark;
    // A line that is already marked keeps its id, so a new note or approval still refers to the
    // same drink.
    mark.id = line.staff_drink ? line.staff_drink->id : Uuid::v4().to_string();
    mark.note = std::string(note);
    mark.approval = approval;
    line.staff_drink = std::move(mark);
    const std::string new_key = cart_line_key(line);
    if (auto stored = store_cart_lines(db, "", *lines); !stored) return fail(stored.error());
    if (auto moved = move_line_kitchen_note(db, "", line_key, new_key); !moved) return fail(moved.error());
    if (approval) {
      // The mark's id goes into the recorded use, which ties the approval to this drink. The
      // failure is returned from the change itself, not swallowed.
      if (auto spent = session::record_approval_use(db.conn, *approval, "staff_drink:" + line.staff_drink->id, db.stamp,
                                                    "approval", env.locale);
          !spent)
        return spent;
    }
    return {};
  });
  if (!marked) return fail(std::move(marked.error()));
  (void)recompute_staff_drink_comps(env, "");
  // Read anew because the recompute may have set the free amount or dropped the mark that was just
  // stored.
  return read_cart(env.store, [](const CartConn& db) { return cart_lines_with_notes(db, ""); });
}

// Replaces the note of a marked line. The text is judged before the cart lock is taken, so a note
// without meaning costs no store access.
Result<std::vector<CartLineView>> edit_staff_drink_note(const CartEnv& env, std::string_view table_id,
                                                        std::string_view line_key, std::string_view note) {
  if (!rules::note_is_meaningful(note)) {
    return fail(VeltoError::validation("note", text::catalog_lookup(env.locale, "staff_pool.refused.note")));
  }
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<std::vector<CartLineView>> {
    auto lines = load_cart_lines(db, table_id);
    if (!lines) return fail(lines.error());
    const auto found =
        std::find_if(lines->begin(), lines->end(), [&](const StoredLine& l) { return cart_line_key(l) == line_key; });
    // An unknown key or an unmarked line writes nothing and still answers the current lines.
    if (found != lines->end() && found->staff_drink) {
      found->staff_drink->note = std::string(note);
      if (auto stored = store_cart_lines(db, table_id, *lines); !stored) return fail(stored.error());
    }
    return cart_lines_with_notes(db, table_id);
  });
}

// Adds up the marked lines of a cart. A failed read and a cart without staff drinks both answer
// none, so the caller cannot tell them apart.
std::optional<CartStaffSummary> cart_staff_summary(store::Store& store, std::string_view table_id) {
  auto lines = read_cart(store, [&](const CartConn& db) { return cart_staff_drink_lines(db, table_id); });
  if (!lines || lines->empty()) return std::nullopt;
  CartStaffSummary sum;
  for (const StaffDrinkLine& line : *lines) {
    sum.units += line.qty;
    sum.comp_minor += line.free_minor;
    // What the pool does not cover is left to pay: a total of 1200 with 900 free adds 300.
    sum.extras_minor += line.total_minor - line.free_minor;
  }
  return sum;
}

}  // namespace velto::cart
