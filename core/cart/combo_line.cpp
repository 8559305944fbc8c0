/*
 * Turns a combo and its picks into one storable cart line, writes such lines to the cart, and
 * turns cart lines back into drafts. build_combo_line works from the menu alone and returns a
 * finished StoredLine or a refusal; add_combo_line and replace_combo_line then write that line
 * inside change_lines. make_line_a_meal and cart_line_combo_draft go the other way, from cart
 * views to a ComboDraft that carries the line's key, so a line built from the draft can take the
 * original's place through replace_combo_line.
 */
#include "core/cart/combo_line.h"

#include <algorithm>

#include "core/cart/add_item.h"
#include "core/cart/line_changes.h"
#include "core/cart/cart_lines.h"
#include "core/combos/combo_model.h"
#include "core/combos/combo_texts.h"
#include "core/combos/meal_offer.h"
#include "core/menu/size_label.h"
#include "core/recipe/rule_inputs.h"
#include "rules/text.h"

namespace velto::cart {

namespace {

VeltoError refused(std::string_view locale, std::string_view key) {
  return VeltoError::validation("", combos::combo_text(locale, key));
}

// Trims just to test for blankness: "   " becomes none, while " no ice " comes back with its
// spaces.
std::optional<std::string> unless_blank(const std::optional<std::string>& notes) {
  if (!notes || rules::trim_white_space(*notes).empty()) return std::nullopt;
  return notes;
}

// The result is a view into the menu's own text, so a caller that outlives the menu must copy it.
// An unknown id gives an empty view, not an error.
std::string_view item_name_of(const menu::SharedMenu& menu, std::string_view id) {
  const menu::MenuItemView* item = menu::find_menu_item(menu, id);
  return item != nullptr ? std::string_view(item->name) : std::string_view();
}

}  // namespace

// Checks run from the broadest to the narrowest: the combo exists, it can be sold now, the picks
// can be priced, the rules hold for the quantity, no modifier choice is open. The first failure
// decides the text the seller sees, so reordering the steps changes the messages.
Result<StoredLine> build_combo_line(const combos::ComboMenu& menu, const combos::SellContext& context,
                                    std::string_view combo_id, std::span<const combos::ComboPickInput> picks,
                                    std::int64_t quantity, const std::optional<std::string>& notes) {
  const std::string_view locale = menu.menu.locale;
  const auto found = combos::find_combo(menu, combo_id);
  if (!found) return std::unexpected(refused(locale, "combo.unavailable"));
  const combos::ComboModel model = combos::build_combo_model(found->definition, found->item, menu.menu);
  if (auto reason = combos::combo_unavailable_reason(model, menu.menu.items, context)) {
    const bool channel = reason->kind == combos::ComboUnavailableKind::channel_off;
    return std::unexpected(refused(locale, channel ? "combo.channel_off" : "combo.unavailable"));
  }
  // Zero and negative quantities count as one combo.
  const std::int64_t combo_qty = std::max<std::int64_t>(quantity, 1);
  auto priced = combos::price_combo_picks(found->definition, found->item, menu.menu, picks);
  if (!priced) {
    return std::unexpected(VeltoError::validation(
        "", combos::combo_violation_text(priced.error(), found->definition, menu.menu.items, locale)));
  }
  auto pricing = rules::validate_combo(priced->model.rules, priced->picks, combo_qty);
  // Tested ahead of the general violation branch because it needs the field "line" and a text
  // about size; the branch below would report it with an empty field.
  if (!pricing && pricing.error().kind == rules::ComboViolationKind::out_of_range) {
    return std::unexpected(VeltoError::validation("line", std::string(kLineTooLargeText)));
  }
  if (!pricing) {
    return std::unexpected(VeltoError::validation(
        "", combos::combo_violation_text(pricing.error(), found->definition, menu.menu.items, locale)));
  }

  StoredLine line;
  line.item_id = found->item.id;
  line.name = found->item.name;
  // The bundle price alone. Surcharges stay on the picks and come in with the line total: a bundle
  // of 8000 with a 300 drink surcharge totals 8300.
  line.unit_price_minor = pricing->bundle_price_minor;
  line.qty = combo_qty;
  line.notes = unless_blank(notes);
  StoredCombo combo;
  combo.picks.reserve(pricing->lines.size());
  // The priced lines come in pricing order, not in the caller's. pick_index leads back to the
  // caller's pick: with picks given as drink, main, side, the main line has index 1. The same
  // index is used on priced->picks, so both lists must stay parallel.
  for (const rules::ComboLine& priced_pick : pricing->lines) {
    const combos::ComboPickInput& input = picks[priced_pick.pick_index];
    StoredPick pick;
    pick.slot_id = priced_pick.slot_id;
    for (const menu::ComboSlotDef& slot : found->definition.slots) {
      if (slot.id == priced_pick.slot_id) {
        pick.slot_name = slot.name;
        break;
      }
    }
    pick.item_id = priced_pick.item_id;
    pick.name = std::string(item_name_of(menu.menu, priced_pick.item_id));
    if (!priced_pick.size_label.empty()) pick.size_label = priced_pick.size_label;
    pick.qty = priced_pick.qty;
    pick.unit_price_minor = priced_pick.unit_price_minor;
    pick.share_minor = priced_pick.share_minor;
    pick.surcharge_minor = priced_pick.surcharge_minor;
    if (const menu::MenuItemView* item = menu::find_menu_item(menu.menu, priced_pick.item_id)) {
      // Fills both lists from one result. The options come from the priced pick, so choices known
      // from the catalog document find their name and price too.
      std::tie(pick.addons, pick.optionals) =
          stored_addons_and_optionals(*item, menu.menu.addons, priced_pick.configured,
                                      priced->picks[priced_pick.pick_index].item.options);
    }
    pick.notes = unless_blank(input.notes);
    combo.picks.push_back(std::move(pick));
  }
  line.combo = std::move(combo);

  // Comes last so that a broken combo rule is reported first: with no drink picked, the seller
  // reads about the empty slot before any open choice of another pick.
  const std::vector<combos::ComboPickNeed> needs = combos::resolve_combo_picks(picks, menu.menu, locale);
  if (!needs.empty()) {
    const combos::ComboPickNeed& first = needs.front();
    return std::unexpected(VeltoError::validation(
        "", combos::pick_choice_required_text(locale, first.group_label, item_name_of(menu.menu, first.menu_item_id))));
  }
  return line;
}

Result<std::vector<CartLineView>> add_combo_line(const CartEnv& env, std::string_view table_id, const StoredLine& line) {
  return change_lines(env, table_id, LineChange::added,
                      [&](const CartConn& db) { return insert_or_merge_stored_line(db, table_id, line); });
}

Result<std::vector<CartLineView>> replace_combo_line(const CartEnv& env, std::string_view table_id,
                                                     std::string_view line_key, StoredLine line) {
  // The line is moved out inside the callback, which therefore relies on running at most once for
  // each call.
  return change_lines(env, table_id, LineChange::added, [&](const CartConn& db) {
    return replace_stored_line(db, table_id, line_key, std::move(line));
  });
}

Result<combos::ComboDraft> make_line_a_meal(const combos::ComboMenu& menu, const combos::SellContext& context,
                                            std::span<const CartLineView> lines, std::string_view line_key) {
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const CartLineView& v) { return v.key == line_key; });
  if (line == lines.end()) return std::unexpected(VeltoError::validation("line", std::string(kLineGoneText)));
  combos::ItemSelectionPick pick;
  // A one-size label is dropped, so the pick reaches the meal draft with no size instead of a
  // label that offers no choice.
  if (line->size_label && !menu::is_one_size(*line->size_label)) pick.size_label = line->size_label;
  for (const CartAddonView& a : line->addons) pick.addons.push_back({a.addon_item_id, a.qty});
  for (const CartOptionalView& o : line->optionals) pick.optional_field_ids.push_back(o.optional_field_id);
  return combos::meal_draft_for_selection(menu, line->item_id, pick, line->qty, line->notes, std::string(line_key),
                                          context, menu.menu.locale);
}

// Takes no menu, so the draft repeats what the cart holds without asking whether it can still be
// sold; build_combo_line makes that check when the draft becomes a line again.
Result<combos::ComboDraft> cart_line_combo_draft(std::span<const CartLineView> lines, std::string_view line_key) {
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const CartLineView& v) { return v.key == line_key; });
  if (line == lines.end() || line->kind != "combo") {
    return std::unexpected(VeltoError::validation("line", std::string(kLineGoneText)));
  }
  combos::ComboDraft draft;
  draft.combo_id = line->item_id;
  draft.line_key = std::string(line_key);
  draft.quantity = line->qty;
  draft.notes = line->notes;
  draft.picks.reserve(line->parts.size());
  for (const CartPartView& part : line->parts) {
    combos::ComboPickInput pick;
    pick.slot_id = part.slot_id;
    pick.menu_item_id = part.item_id;
    pick.size_label = part.size_label;
    pick.quantity = part.qty;
    for (const CartAddonView& a : part.addons) pick.addons.push_back({a.addon_item_id, a.qty});
    for (const CartOptionalView& o : part.optionals) pick.optional_field_ids.push_back(o.optional_field_id);
    pick.notes = part.notes;
    draft.picks.push_back(std::move(pick));
  }
  return draft;
}

}  // namespace velto::cart
