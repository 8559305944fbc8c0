/*
 * Turns the menu's combo definitions into what the combo sheet shows and charges. The detail walks
 * slots, choices and candidate items and marks what can be picked. Drafts start from the default
 * picks, and the one-tap draft is given only when detail and quote both leave nothing to ask. The
 * quote resolves the picks, runs the combo rules on them and falls back to a partial or base price
 * when they fail, so a problem with the picks still gives figures to show. No state is kept here;
 * the item views and modifier groups come from the menu, which holds them once made.
 */
#include "core/combos/combo_sheet.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "base/wide_int.h"
#include "core/combos/combo_texts.h"
#include "core/menu/size_label.h"
#include "core/recipe/modifier_groups.h"
#include "core/recipe/rule_inputs.h"
#include "rules/configured_item.h"
#include "rules/text.h"

namespace velto::combos {

namespace {

// Multiplies in 128 bits, where two 64-bit factors can not overflow, and only then clamps to the
// 64-bit range.
std::int64_t times(std::int64_t a, std::int64_t b) { return saturate_i64(i128{a} * b); }

// With base 1000, upcharge 150, a-la-carte 1400 and quantity 2, the unit price is 1150, the line
// total 2300 and the savings 500. At quantity 0 the line total is still one unit while the savings
// are 0. Savings go below zero when the combo costs more than its parts.
ComboQuoteView priced_quote(const rules::ComboPricing& pricing, std::int64_t quantity) {
  ComboQuoteView q;
  q.base_price_minor = pricing.bundle_price_minor;
  q.unit_price_minor = saturate_i64(i128{pricing.bundle_price_minor} + pricing.upcharge_minor);
  q.line_total_minor = times(std::max<std::int64_t>(quantity, 1), q.unit_price_minor);
  i128 surcharges = 0;
  i128 extras = 0;
  for (const rules::ComboLine& line : pricing.lines) {
    surcharges += i128{line.qty} * line.surcharge_minor;
    extras += i128{line.qty} * line.extras_minor;
  }
  q.surcharges_minor = saturate_i64(surcharges);
  q.extras_minor = saturate_i64(extras);
  q.a_la_carte_minor = pricing.a_la_carte_minor;
  q.savings_minor = saturate_i64(i128{quantity} * (i128{pricing.a_la_carte_minor} - q.unit_price_minor));
  // Holds only for picks that passed the full rules; after a relaxed run the caller must follow up
  // with apply_violation, which clears it.
  q.complete = true;
  return q;
}

// Leaves `complete` false and the surcharges, extras, a-la-carte and savings at 0, since without
// validated picks there is nothing to work them out from.
ComboQuoteView base_only_quote(std::int64_t base_price, std::int64_t quantity) {
  ComboQuoteView q;
  q.base_price_minor = base_price;
  q.unit_price_minor = base_price;
  q.line_total_minor = times(std::max<std::int64_t>(quantity, 1), base_price);
  return q;
}

// Gives an empty name when no item has the id. The view points into `items` and is valid only as
// long as they are.
std::string_view item_name(std::span<const menu::MenuItemView> items, std::string_view id) {
  for (const auto& item : items) {
    if (item.id == id) return item.name;
  }
  return {};
}

// Only a switched-off channel has a text of its own; inactive, outside the window and empty slot
// share the general one.
std::string text_of_reason(const ComboUnavailable& reason, std::string_view locale) {
  return combo_text(locale, reason.kind == ComboUnavailableKind::channel_off ? "combo.channel_off" : "combo.unavailable");
}

// Sets only the completeness, code and message and keeps the figures. It has to run after the
// quote is assigned, as a later assignment would wipe the violation.
void apply_violation(ComboQuoteView& quote, const rules::ComboViolation& violation, const menu::ComboDef& definition,
                     std::span<const menu::MenuItemView> items, std::string_view locale) {
  quote.complete = false;
  quote.code = std::string(violation_code(violation.kind));
  quote.message = combo_violation_text(violation, definition, items, locale);
}

}  // namespace

// A violation whose slot or item id matches nothing gets an empty name for it instead of failing.
std::string combo_violation_text(const rules::ComboViolation& violation, const menu::ComboDef& definition,
                                 std::span<const menu::MenuItemView> items, std::string_view locale) {
  std::string_view slot_name;
  for (const auto& slot : definition.slots) {
    if (slot.id == violation.slot_id) {
      slot_name = slot.name;
      break;
    }
  }
  return violation_text(locale, violation, slot_name, item_name(items, violation.item_id));
}

void prepare_combo_details(const ComboMenu& menu, const std::stop_token& stop) {
  for (const menu::ComboDef& definition : menu.combos) {
    const ComboCandidates candidates_of(definition, menu.menu.items);
    for (const menu::ComboSlotDef& slot : definition.slots) {
      for (const rules::ComboChoice& choice : slot.choices) {
        for (const menu::MenuItemView* item : candidates_of.of(choice)) {
          // Asked before each item, so a stop leaves the items done so far prepared; the rest are
          // made when the detail first reads them.
          if (stop.stop_requested()) return;
          (void)recipe::menu_rule_inputs(menu.menu, *item);
          (void)recipe::menu_modifier_groups(menu.menu, *item);
        }
      }
    }
  }
}

// With an included size at 500, a size at 700 that has no listed surcharge costs 200 more, and one
// at 400 costs 0, not -100. A listed surcharge is taken as it stands, whatever the price
// difference. Inactive, one-size and unpriced sizes are left out, so a one-size item gives an
// empty list.
std::vector<ComboSizeOption> combo_size_options(const rules::ItemView& item, const rules::ComboChoice& choice,
                                                const IncludedSize& included) {
  std::vector<ComboSizeOption> out;
  for (const rules::SizeView& size : item.sizes) {
    if (!size.is_active || menu::is_one_size(size.label)) continue;
    const auto price = rules::cheapest_size_price(item, size.label);
    if (!price) continue;
    const bool is_included = size.label == included.size_label;
    std::int64_t surcharge = 0;
    if (!is_included) {
      const auto listed = std::find_if(choice.size_surcharges.begin(), choice.size_surcharges.end(),
                                       [&](const rules::SizeSurcharge& s) { return s.size_label == size.label; });
      surcharge = listed != choice.size_surcharges.end()
                      ? listed->surcharge
                      : std::max<std::int64_t>(saturate_i64(i128{*price} - included.price_minor), 0);
    }
    out.push_back({size.label, *price, surcharge, is_included});
  }
  return out;
}

// A combo that can not be sold now still gets its full detail, with `sellable` false and the
// reason's text; none is answered only when the combo or its item is not found.
std::optional<ComboDetail> combo_detail(const ComboMenu& menu, std::string_view combo_id, const SellContext& context,
                                        std::string_view locale) {
  const auto found = find_combo(menu, combo_id);
  if (!found) return std::nullopt;
  const ComboModel model = build_combo_model(found->definition, found->item, menu.menu);
  const auto reason = combo_unavailable_reason(model, menu.menu.items, context);

  ComboDetail detail;
  detail.combo_id = found->definition.id;
  detail.name = found->definition.name;
  detail.description = found->item.description;
  detail.image = found->item.image_url;
  detail.base_price_minor = model.base_price_minor();
  detail.fixed = rules::combo_slots_fixed(model.rules);
  detail.sellable = !reason;
  if (reason) {
    detail.reason = text_of_reason(*reason, locale);
  }
  const ComboCandidates candidates_of(found->definition, menu.menu.items);
  for (std::size_t s = 0; s < found->definition.slots.size(); ++s) {
    const menu::ComboSlotDef& slot = found->definition.slots[s];
    // The same index fits both lists because the model copies the definition's slots in order.
    const rules::ComboSlot& rslot = model.rules.slots[s];
    ComboSlotDetail sd{.slot_id = slot.id, .slot_name = slot.name, .min = slot.min, .max = slot.max,
                       .label = slot_label(locale, slot.min, slot.max)};
    std::vector<const rules::ComboChoice*> choices;
    for (const auto& c : slot.choices) choices.push_back(&c);
    // Sorts pointers, so the definition stays untouched; choices with an equal `sort` keep their
    // order there.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const rules::ComboChoice* a, const rules::ComboChoice* b) { return a->sort < b->sort; });
    // Shared by all choices of the slot: an item offered both by name and through its category is
    // listed once, at the place of the first choice that brings it.
    std::unordered_set<std::string> shown;
    auto unavailable = [&](std::string id, std::string name, std::optional<std::string> image) {
      ComboChoiceDetail d;
      d.item_id = std::move(id);
      d.item_name = std::move(name);
      d.image = std::move(image);
      d.reason = combo_text(locale, "combo.choice_unavailable");
      return d;
    };
    for (const rules::ComboChoice* choice : choices) {
      const auto candidates = candidates_of.of(*choice);
      if (candidates.empty()) {
        // A choice that names an item stays visible as unavailable, provided the slot carries a
        // name for it. A category choice without candidates has nothing to name and drops out.
        if (choice->menu_item_id && !shown.contains(*choice->menu_item_id)) {
          const auto named = std::find_if(slot.choice_names.begin(), slot.choice_names.end(),
                                          [&](const auto& p) { return p.first == *choice->menu_item_id; });
          if (named != slot.choice_names.end()) {
            sd.choices.push_back(unavailable(named->first, named->second, std::nullopt));
            shown.insert(named->first);
          }
        }
        continue;
      }
      for (const menu::MenuItemView* item : candidates) {
        if (shown.contains(item->id)) continue;
        // The choice being walked only decides the item's place in the list. Surcharge and
        // included size come from the choice the rules find for the item, which can be a different
        // one of this slot.
        const rules::ComboChoice* matching = rules::find_slot_choice(rslot, item->id, rules::view_of(item->category_id));
        if (matching == nullptr) continue;
        // Recorded before the price is looked up, so an item without an included price is listed
        // as unavailable once and not again by a later choice.
        shown.insert(item->id);
        // The item's view as the menu keeps it (made once per menu), not rebuilt over every add-on.
        const rules::ItemView& view = *recipe::menu_rule_inputs(menu.menu, *item).item;
        const auto included = included_size_price(view, *matching);
        if (!included) {
          sd.choices.push_back(unavailable(item->id, item->name, item->image_url));
          continue;
        }
        const auto& groups = recipe::menu_modifier_groups(menu.menu, *item);
        ComboChoiceDetail d;
        d.item_id = item->id;
        d.item_name = item->name;
        d.image = item->image_url;
        d.price_minor = included->price_minor;
        if (!menu::is_one_size(included->size_label)) d.included_size_label = included->size_label;
        d.surcharge_minor = matching->surcharge;
        d.sizes = combo_size_options(view, *matching, *included);
        d.is_default = slot.default_item_id == item->id;
        d.has_options = !groups.empty();
        // Asked with nothing selected, so it tells whether a freshly tapped item would at once
        // need a modifier choice.
        d.needs_choice = first_group_need(groups, {}, {}) != nullptr;
        d.available = true;
        sd.choices.push_back(std::move(d));
      }
    }
    // A default that is missing from the list or unavailable is not passed on, and its size label
    // is dropped with it.
    const bool default_shown = slot.default_item_id &&
                               std::any_of(sd.choices.begin(), sd.choices.end(), [&](const ComboChoiceDetail& d) {
                                 return d.available && d.item_id == *slot.default_item_id;
                               });
    if (default_shown) {
      sd.default_item_id = slot.default_item_id;
      sd.default_size_label = slot.default_size_label;
    }
    detail.slots.push_back(std::move(sd));
  }
  return detail;
}

// Does not check whether the combo can be sold. A slot with several candidates and no usable
// default gets no pick, so the draft may start incomplete.
std::optional<ComboDraft> combo_new_draft(const ComboMenu& menu, std::string_view combo_id) {
  const auto found = find_combo(menu, combo_id);
  if (!found) return std::nullopt;
  return ComboDraft{.combo_id = std::string(combo_id),
                    .picks = default_combo_picks(found->definition, menu.menu, std::nullopt, false)};
}

std::optional<ComboDraft> combo_one_tap_draft(const ComboMenu& menu, std::string_view combo_id,
                                              const SellContext& context, std::string_view locale) {
  const auto detail = combo_detail(menu, combo_id, context, locale);
  if (!detail || !detail->sellable) return std::nullopt;
  for (const ComboSlotDetail& slot : detail->slots) {
    // The count must be fixed and the item the only one listed; an unavailable choice counts as
    // listed too. A slot with min 2 and max 2 and one choice qualifies, as its pick simply gets
    // quantity 2.
    if (slot.min <= 0 || slot.min != slot.max || slot.choices.size() != 1) return std::nullopt;
    const ComboChoiceDetail& choice = slot.choices.front();
    // Two or more sizes would leave a question open; one or none leaves nothing to pick.
    if (!choice.available || choice.needs_choice || choice.sizes.size() >= 2) return std::nullopt;
  }
  auto draft = combo_new_draft(menu, combo_id);
  if (!draft) return std::nullopt;
  // The checks above look at slots one by one; the quote runs the combo rules over the finished
  // picks, and a draft that is not complete there is not offered.
  const auto quote = combo_quote(menu, combo_id, draft->picks, draft->quantity, locale);
  if (!quote || !quote->complete) return std::nullopt;
  return draft;
}

Result<ComboQuoteView> combo_quote(const ComboMenu& menu, std::string_view combo_id,
                                   std::span<const ComboPickInput> picks, std::int64_t quantity,
                                   std::string_view locale) {
  const auto found = find_combo(menu, combo_id);
  if (!found) return std::unexpected(VeltoError::validation("", combo_text(locale, "combo.unavailable")));
  const menu::ComboDef& definition = found->definition;
  ComboQuoteView quote;
  auto priced = price_combo_picks(definition, found->item, menu.menu, picks);
  if (!priced) {
    // Resolving stopped at a missing or combo item, so there are no picks to hand to the rules,
    // and the model is built again just for its base price.
    const ComboModel model = build_combo_model(definition, found->item, menu.menu);
    quote = base_only_quote(model.base_price_minor(), quantity);
    apply_violation(quote, priced.error(), definition, menu.menu.items, locale);
  } else if (auto pricing = rules::validate_combo(priced->model.rules, priced->picks, quantity)) {
    quote = priced_quote(*pricing, quantity);
  } else {
    // Works on a copy with all minimums at 0, so a draft with the main picked and the drink still
    // open is priced for the main. The violation reported below is the one from the strict run,
    // not from this one.
    rules::ComboModel relaxed = priced->model.rules;
    for (rules::ComboSlot& slot : relaxed.slots) slot.min = 0;
    auto partial = rules::validate_combo(relaxed, priced->picks, quantity);
    quote = partial ? priced_quote(*partial, quantity) : base_only_quote(priced->model.base_price_minor(), quantity);
    apply_violation(quote, pricing.error(), definition, menu.menu.items, locale);
  }
  // Worked out on every route, so the list of needs is filled even when a violation already
  // explains the quote.
  quote.needs = resolve_combo_picks(picks, menu.menu, locale);
  // A rule violation keeps its code and message; an open modifier choice takes them over only when
  // the picks are otherwise valid. The prices stay, and the message names the first need in pick
  // order.
  if (!quote.needs.empty() && quote.complete) {
    quote.complete = false;
    quote.code = std::string(kPickChoiceRequired);
    const ComboPickNeed& first = quote.needs.front();
    quote.message =
        pick_choice_required_text(locale, first.group_label, item_name(menu.menu.items, first.menu_item_id));
  }
  return quote;
}

}  // namespace velto::combos
