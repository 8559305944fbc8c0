// Bodies of the cart calls: the lines and their changes, the header, notes, deals, discounts and
// rewards of a sale context's cart.
#include "core/bridge/gen/api.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/cart_view.h"
#include "core/cart/clear_all_carts.h"
#include "core/cart/combo_line.h"
#include "core/cart/discount_acts.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/cart/reward_line_input.h"
#include "core/checkout/cart_header.h"
#include "core/checkout/cart_rewards.h"
#include "core/core.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/menu_wiring.h"

namespace velto::bridge::api {

namespace {

// Turns the optional table into the key of a sale context. No table gives the empty text, so none
// and an empty table id mean the same cart. The bodies that write value_or("") in place get the
// same key.
std::string context_of(const std::optional<std::string>& table_id) { return table_id.value_or(""); }

}  // namespace

// The kind, preset, amount, percentage and approval go on exactly as received; which of them must
// be present together is left to cart::apply_discount. Nothing but success or the error comes
// back, so a caller that shows totals has to read them again.
Result<void> apply_discount(Core& core, std::optional<std::string> table_id, std::string kind,
                            std::optional<std::string> preset_id, std::optional<std::int64_t> amount_minor,
                            std::optional<std::int64_t> percent_bps, std::optional<::velto::api::ApprovalView> approval) {
  return cart::apply_discount(cart_env(core), context_of(table_id), kind, preset_id, amount_minor, percent_bps, approval);
}

// The result of the change goes whole into lines_in_display_language, which returns either the
// cart's lines for display or an error. The other calls that return lines work the same way, so
// none of them needs a separate read after the change.
Result<std::vector<cart::CartLineView>> cart_add(Core& core, std::optional<std::string> table_id, std::string item_id,
                                                 std::string name, std::int64_t unit_price_minor) {
  return lines_in_display_language(
      core, cart::add_item_to_cart(cart_env(core), context_of(table_id), item_id, name, unit_price_minor));
}

// Works in two steps: the picks are first made into a complete line, then that line is added.
Result<std::vector<cart::CartLineView>> cart_add_combo(Core& core, std::optional<std::string> table_id,
                                                       std::string combo_id, std::vector<combos::ComboPickInput> picks,
                                                       std::int64_t qty, std::optional<std::string> notes) {
  // Built before the cart is touched, so picks that do not make a valid line return their error
  // and leave the cart as it was.
  auto line = combo_line_now(core, combo_id, picks, qty, notes);
  if (!line) return fail(line.error());
  return lines_in_display_language(core, cart::add_combo_line(cart_env(core), context_of(table_id), *line));
}

// Takes the item and its choices by id and label, with no name or price from the caller, unlike
// cart_add, which is given both.
Result<std::vector<cart::CartLineView>> cart_add_configured(Core& core, std::optional<std::string> table_id,
                                                            std::string item_id, std::optional<std::string> size_label,
                                                            std::vector<rules::AddonSelection> addons,
                                                            std::vector<std::string> optional_field_ids, std::int64_t qty,
                                                            std::optional<std::string> notes) {
  return lines_in_display_language(
      core, cart::add_configured_to_cart(cart_env(core), context_of(table_id), item_id, size_label, addons,
                                         optional_field_ids, qty, notes));
}

// Reads from the store alone and returns a plain list, so the caller has no error to handle.
std::vector<cart::AppliedDealView> cart_applied_deals(Core& core, std::optional<std::string> table_id) {
  return cart::applied_deal_views(core.store(), context_of(table_id));
}

// Takes the id of the deal itself. Undoing it through cart_remove_deal needs the id of the applied
// deal instead, so the two must not be mixed up.
Result<std::vector<cart::CartLineView>> cart_apply_deal(Core& core, std::optional<std::string> table_id,
                                                        std::string deal_id) {
  return lines_in_display_language(core, cart::apply_deal_to_cart(cart_env(core), context_of(table_id), deal_id));
}

// Both the amount passed in and the one returned are in minor units.
Result<std::int64_t> cart_bill_so_far_minor(Core& core, std::optional<std::string> table_id, std::int64_t so_far_minor) {
  return cart::cart_bill_so_far_minor(cart_env(core), table_id.value_or(""), so_far_minor);
}

// Hands on the optional table id unchanged, not the context key, and answers with the whole cart
// view where the single-purpose changes answer with lines.
Result<cart::CartView> cart_change(Core& core, std::optional<std::string> table_id, cart::CartChangeInput change) {
  return change_cart_lines(core, table_id, change);
}

Result<void> cart_clear_all_kitchen_notes(Core& core, std::optional<std::string> table_id) {
  return cart::cart_clear_all_kitchen_notes(cart_env(core), table_id.value_or(""));
}

// Clears one sale context; cart_clear_all takes no table because it is not limited to one.
Result<void> cart_clear(Core& core, std::optional<std::string> table_id) {
  return cart::clear_cart(cart_env(core), context_of(table_id));
}

Result<void> cart_clear_all(Core& core) { return cart::clear_all_carts(cart_env(core)); }

// Clearing is setting none: this and cart_set_kitchen_note end in the same function, so a set call
// without a note does the same as this one.
Result<void> cart_clear_kitchen_note(Core& core, std::optional<std::string> table_id) {
  return cart::cart_set_kitchen_note(cart_env(core), context_of(table_id), std::nullopt);
}

// The same holds for one line: a note of none passed to cart_set_line_kitchen_note has the same
// effect.
Result<void> cart_clear_line_kitchen_note(Core& core, std::optional<std::string> table_id, std::string line_key) {
  return cart::cart_set_line_kitchen_note(cart_env(core), context_of(table_id), line_key, std::nullopt);
}

// Reads the context's lines afresh and makes the draft from the one with this key. It is a read:
// the cart is not changed here, and an error in reading the lines is returned before any key is
// looked up.
Result<combos::ComboDraft> cart_combo_draft(Core& core, std::optional<std::string> table_id, std::string line_key) {
  auto lines = cart::cart_lines_with_notes(cart_env(core), context_of(table_id));
  if (!lines) return fail(lines.error());
  return cart::cart_line_combo_draft(*lines, line_key);
}

std::vector<cart::DealSuggestion> cart_deal_suggestions(Core& core, std::optional<std::string> table_id) {
  // Quick: no suggestions while the menu is being built.
  ensure_menu_built(core);
  // ensure_menu_built has been called by now; with may_build off, the listing itself may not start
  // a build and so does not hold up the caller.
  cart::CartEnv env = cart_env(core);
  env.menu_sources.may_build = false;
  return cart::list_deal_suggestions(env, context_of(table_id));
}

Result<void> cart_clear_discount(Core& core, std::optional<std::string> table_id) {
  return cart::cart_clear_discount(cart_env(core), table_id.value_or(""));
}

Result<cart::CartDiscountView> cart_discount(Core& core, std::optional<std::string> table_id) {
  return cart::cart_discount(cart_env(core), table_id.value_or(""));
}

// Has three outcomes to keep apart: an error, success with none, and success with an id. The
// kitchen note and the cart note are returned in the same way.
Result<std::optional<std::string>> cart_discount_id(Core& core, std::optional<std::string> table_id) {
  return cart::cart_discount_id(cart_env(core), table_id.value_or(""));
}

Result<std::optional<std::string>> cart_kitchen_note(Core& core, std::optional<std::string> table_id) {
  return cart::cart_kitchen_note(cart_env(core), table_id.value_or(""));
}

Result<std::vector<cart::CartLineView>> cart_lines(Core& core, std::optional<std::string> table_id) {
  return lines_in_display_language(core, cart::cart_lines_with_notes(cart_env(core), context_of(table_id)));
}

// Offers a line as a meal by making a combo draft from it. The lines and the menu are both needed,
// and the first that fails to load ends the call with its error. The line itself stays in the cart
// unchanged.
Result<combos::ComboDraft> cart_make_it_a_meal(Core& core, std::optional<std::string> table_id, std::string line_key) {
  cart::CartEnv env = cart_env(core);
  auto lines = cart::cart_lines_with_notes(env, context_of(table_id));
  if (!lines) return fail(lines.error());
  auto menu = load_menu_items(core);
  if (!menu) return fail(menu.error());
  // A reference into what menu holds, so menu has to live until the return. The sell context, the
  // combos and the meal references all come from this one menu, which keeps their ids in step.
  const menu::SharedMenu& shared = **menu;
  combos::SellContext context = load_sell_context(core, shared);
  return cart::make_line_a_meal(combos::ComboMenu{shared, shared.combos, shared.meal_refs}, context, *lines, line_key);
}

// Reads need only the store, while cart_set_meta goes through checkout with the full cart
// environment. The cart note is split between read and write in the same way.
Result<cart::CartMeta> cart_meta(Core& core, std::optional<std::string> table_id) {
  return cart::load_cart_meta(core.store(), context_of(table_id));
}

Result<std::optional<std::string>> cart_note(Core& core, std::optional<std::string> table_id) {
  return cart::load_cart_note(core.store(), context_of(table_id));
}

Result<std::vector<cart::CartLineView>> cart_remove(Core& core, std::optional<std::string> table_id, std::string line_key) {
  return lines_in_display_language(core, cart::remove_cart_line(cart_env(core), context_of(table_id), line_key));
}

// Expects the id under which the deal was applied to this cart, not the deal's own id.
Result<std::vector<cart::CartLineView>> cart_remove_deal(Core& core, std::optional<std::string> table_id,
                                                         std::string applied_deal_id) {
  return lines_in_display_language(core, cart::remove_cart_deal(cart_env(core), context_of(table_id), applied_deal_id));
}

// Swaps the line with this key for a newly built combo line, made by the same builder as in
// cart_add_combo.
Result<std::vector<cart::CartLineView>> cart_replace_combo(Core& core, std::optional<std::string> table_id,
                                                           std::string line_key, std::string combo_id,
                                                           std::vector<combos::ComboPickInput> picks, std::int64_t qty,
                                                           std::optional<std::string> notes) {
  // If the new line cannot be built, the call ends here and the old line is still in the cart.
  auto line = combo_line_now(core, combo_id, picks, qty, notes);
  if (!line) return fail(line.error());
  return lines_in_display_language(
      core, cart::replace_combo_line(cart_env(core), context_of(table_id), line_key, std::move(*line)));
}

// Takes the full set of choices again, not just the differences: a size, addon or note the caller
// leaves out is passed on as left out.
Result<std::vector<cart::CartLineView>> cart_replace_configured(Core& core, std::optional<std::string> table_id,
                                                                std::string line_key, std::string item_id,
                                                                std::optional<std::string> size_label,
                                                                std::vector<rules::AddonSelection> addons,
                                                                std::vector<std::string> optional_field_ids,
                                                                std::int64_t qty, std::optional<std::string> notes) {
  return lines_in_display_language(
      core, cart::replace_configured_line(cart_env(core), context_of(table_id), line_key, item_id, size_label, addons,
                                          optional_field_ids, qty, notes));
}

// Takes no line key, so the caller cannot pick which removed lines return; that is decided from
// the sale context alone.
Result<std::vector<cart::CartLineView>> cart_restore_removed(Core& core, std::optional<std::string> table_id) {
  return lines_in_display_language(core, cart::restore_removed_lines(cart_env(core), context_of(table_id)));
}

Result<std::vector<cart::RewardLineInput>> cart_reward_lines(Core& core, std::optional<std::string> table_id) {
  return cart::cart_reward_lines(core.store(), context_of(table_id));
}

Result<void> cart_set_discount(Core& core, std::optional<std::string> table_id, std::string discount_id) {
  return cart::cart_set_discount(cart_env(core), table_id.value_or(""), discount_id);
}

// A note of none is accepted and clears the note, as in cart_clear_kitchen_note.
Result<void> cart_set_kitchen_note(Core& core, std::optional<std::string> table_id, std::optional<std::string> note) {
  return cart::cart_set_kitchen_note(cart_env(core), context_of(table_id), note);
}

Result<void> cart_set_line_kitchen_note(Core& core, std::optional<std::string> table_id, std::string line_key,
                                        std::optional<std::string> note) {
  return cart::cart_set_line_kitchen_note(cart_env(core), context_of(table_id), line_key, note);
}

Result<void> cart_set_meta(Core& core, std::optional<std::string> table_id, cart::CartMeta meta) {
  return checkout::cart_set_meta(cart_env(core), context_of(table_id), std::move(meta));
}

Result<void> cart_set_note(Core& core, std::optional<std::string> table_id, std::optional<std::string> note) {
  return checkout::cart_set_note(cart_env(core), context_of(table_id), note);
}

// The quantity is not checked here; zero and negative values reach set_cart_line_qty as they are.
Result<std::vector<cart::CartLineView>> cart_set_qty(Core& core, std::optional<std::string> table_id, std::string line_key,
                                                     std::int64_t qty) {
  return lines_in_display_language(core, cart::set_cart_line_qty(cart_env(core), context_of(table_id), line_key, qty));
}

Result<std::vector<std::string>> cart_tables(Core& core) { return cart::table_carts_with_lines(core.store()); }

// Gives the totals without any redemption from the caller; cart_totals_with_rewards is the call
// that takes them.
Result<cart::CartTotals> cart_totals(Core& core, std::optional<std::string> table_id) {
  return cart::session_cart_totals(cart_env(core), table_id.value_or(""));
}

Result<cart::CartView> cart_view(Core& core, std::optional<std::string> table_id) {
  return cart::read_cart_view(cart_env(core), context_of(table_id));
}

// The redemptions come with each call, so the caller must pass the full list every time to see
// them counted.
Result<cart::CartTotals> cart_totals_with_rewards(Core& core, std::optional<std::string> table_id,
                                                 std::vector<loyalty::CheckoutRedemption> redemptions) {
  return checkout::cart_totals_with_rewards(cart_env(core), context_of(table_id), redemptions);
}

// Returns a plain list, so an empty answer is all the caller sees when there is nothing to report.
std::vector<std::string> take_deal_notices(Core& core, std::optional<std::string> table_id) {
  return cart::take_cart_deal_notices(cart_env(core), context_of(table_id));
}

}  // namespace velto::bridge::api
