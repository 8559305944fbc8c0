/*
 * Turns a chosen size, add-ons and optional fields into priced parts and saturated totals. A
 * resolution drops colliding swaps first, then picks the recipe lines of one size, prices the kept
 * add-ons in order, and ends with the optional fields and the sums. The swap target derived from
 * an add-on steers both the collapse and the pricing, and the item's base candidates supply the
 * price a swap is measured against, so refresh them before resolving. The questions about a single
 * add-on run the same resolution, while the item's own price is worked out apart from it. No state
 * survives a call.
 */
#include "rules/configured_item.h"

#include "rules/text.h"

#include <algorithm>

#include "rules/orderings.h"
#include "rules/wide_math.h"

namespace velto::rules {

namespace {

using detail::i128;

// Milk and coffee bean categories share the keys of the legacy kinds, so a category swap of milk
// collides with an add-on of kind "milk_type". Other slugs are keyed by id: "syrup" with id "c1"
// gives "category:c1".
std::string legacy_key(std::string_view slug, std::string_view category_id) {
  if (slug == "milk") return "milk_type";
  if (slug == "coffee_bean") return "coffee_type";
  std::string key = "category:";
  key += category_id;
  return key;
}

// The base option of a swap: the add-on of `bases` that stands for the recipe's ingredient.
const BaseCandidate* find_base_option(const ItemView& item, const std::string& base_ingredient, const OptionView& addon,
                                      const SwapTarget& target) {
  const BaseCandidates* base = nullptr;
  for (const BaseCandidates& b : item.bases) {
    if (b.ingredient_id == base_ingredient) {
      base = &b;
      break;
    }
  }
  // Null, here or from the searches below, makes the caller charge the add-on's full price. A
  // found pointer aims into `item.bases`.
  if (base == nullptr || base->candidates.empty()) return nullptr;
  const auto first = [&](auto&& pred) -> const BaseCandidate* {
    for (const BaseCandidate& c : base->candidates) {
      if (pred(c)) return &c;
    }
    return nullptr;
  };
  // A target without a category id is matched by kind; one with an id is matched by swap category
  // and its kind is ignored. Both prefer a candidate in the add-on's own group and otherwise take
  // the first match of whatever group.
  if (!target.category_id) {
    if (addon.group_id) {
      if (auto* c = first([&](const BaseCandidate& c) { return c.kind == addon.kind && c.group_id == addon.group_id; })) {
        return c;
      }
    }
    return first([&](const BaseCandidate& c) { return c.kind == addon.kind; });
  }
  if (addon.group_id) {
    if (auto* c = first([&](const BaseCandidate& c) {
          return c.swap_category_id == target.category_id && c.group_id == addon.group_id;
        })) {
      return c;
    }
  }
  return first([&](const BaseCandidate& c) { return c.swap_category_id == target.category_id; });
}

}  // namespace

std::optional<SwapTarget> group_swap_target(std::optional<std::string_view> kind, std::optional<std::string_view> effect,
                                            std::optional<std::string_view> swap_category_id,
                                            std::optional<std::string_view> swap_category_slug) {
  // The category path needs the effect, the id and the slug together. If one is absent the legacy
  // kind still decides, so kind "coffee_type" with effect "swaps" but no id yields the coffee bean
  // target.
  if (effect == "swaps" && swap_category_id && swap_category_slug) {
    return SwapTarget{std::string(*swap_category_slug), legacy_key(*swap_category_slug, *swap_category_id),
                      std::string(*swap_category_id)};
  }
  if (kind == "milk_type") return SwapTarget{"milk", "milk_type", std::nullopt};
  if (kind == "coffee_type") return SwapTarget{"coffee_bean", "coffee_type", std::nullopt};
  return std::nullopt;
}

std::optional<SwapTarget> option_swap_target(const OptionView& option) {
  return group_swap_target(option.kind, view_of(option.effect), view_of(option.swap_category_id),
                           view_of(option.swap_category_slug));
}

// Ids must match exactly, and the first of equal ids wins. The pointer aims into the context's
// options and must not outlive them.
const OptionView* find_addon_option(ItemContextRef context, std::string_view addon_id) {
  for (const OptionView& o : context.options) {
    if (o.id == addon_id) return &o;
  }
  return nullptr;
}

const OptionView* find_addon_option(const ItemContext& context, std::string_view addon_id) {
  return find_addon_option(ItemContextRef(context), addon_id);
}

std::vector<IngredientLine> option_lines_for_size(const OptionView& option, std::optional<std::string_view> size_label) {
  std::vector<IngredientLine> sized;
  if (size_label) {
    for (const SizedLine& s : option.sized) {
      if (s.size_label == *size_label) sized.push_back({s.id, s.name, s.unit});
    }
  }
  // This path keeps the stored order; the sort at the end applies only when the size has lines of
  // its own.
  if (sized.empty()) return option.ingredients;

  std::vector<IngredientLine> lines = option.ingredients;
  for (IngredientLine& line : lines) {
    // A stored line without an id cannot be overridden. If the size lists one id twice, the first
    // entry replaces the line.
    if (!line.id) continue;
    for (const IngredientLine& s : sized) {
      if (s.id == line.id) {
        line = s;
        break;
      }
    }
  }
  for (const IngredientLine& s : sized) {
    // The check runs on the growing list, so a new id listed twice for the size is appended once.
    // Stored lines without an id never count as present.
    const bool present = std::any_of(lines.begin(), lines.end(), [&](const IngredientLine& l) { return l.id && l.id == s.id; });
    if (!present) lines.push_back(s);
  }
  std::stable_sort(lines.begin(), lines.end(), ingredient_line_order);
  return lines;
}

std::expected<ConfiguredItem, UnknownAddon> resolve_configured_item(const ItemContext& context,
                                                                    const ItemSelection& selection) {
  return resolve_configured_item(ItemContextRef(context), selection);
}

std::expected<ConfiguredItem, UnknownAddon> resolve_configured_item(ItemContextRef context,
                                                                    const ItemSelection& selection) {
  // A default-constructed `ItemContextRef` holds a null item, so callers must set it before
  // resolving.
  const ItemView& item = *context.item;
  ConfiguredItem out;

  // 1. Of add-ons that swap the same thing, the last one chosen wins, at quantity 1.
  std::vector<AddonSelection> kept;
  // The collapse and the reset to quantity 1 need at least two add-ons; a swap chosen alone with
  // quantity 2 keeps 2.
  if (selection.addons.size() > 1) {
    std::vector<std::optional<std::string>> keys;
    keys.reserve(selection.addons.size());
    for (const AddonSelection& a : selection.addons) {
      const OptionView* o = find_addon_option(context, a.addon_id);
      // An unknown add-on gets no key, so it is kept here and reported as the error when the parts
      // are built.
      std::optional<SwapTarget> t = o != nullptr ? option_swap_target(*o) : std::nullopt;
      keys.push_back(t ? std::optional<std::string>(std::move(t->swap_key)) : std::nullopt);
    }
    bool dropped = false;
    for (std::size_t i = 0; i < selection.addons.size(); ++i) {
      if (keys[i]) {
        // With oat then soy, both keyed "milk_type", oat sees soy's equal key after it and is
        // dropped; soy sees none and stays. Survivors keep their chosen order.
        const bool later = std::any_of(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end(),
                                       [&](const std::optional<std::string>& k) { return k == keys[i]; });
        if (later) {
          dropped = true;
          continue;
        }
        kept.push_back({selection.addons[i].addon_id, 1});
      } else {
        kept.push_back(selection.addons[i]);
      }
    }
    if (dropped) out.notices.push_back({ConfigNoticeKind::swaps_collapsed, {}, std::nullopt});
  } else {
    kept = selection.addons;
  }

  // 2-3. The recipe lines of the recipe size.
  const std::string recipe_size = selection.size_label ? *selection.size_label
                                  : item.default_recipe_size ? *item.default_recipe_size
                                                             : std::string("one_size");
  std::vector<const RecipeLine*> in_play;
  for (const RecipeLine& r : item.recipe) {
    if (r.size_label == recipe_size) in_play.push_back(&r);
  }
  const auto line_of_category = [&](const std::string& category) -> const RecipeLine* {
    for (const RecipeLine* r : in_play) {
      if (r->category == category) return r;
    }
    return nullptr;
  };

  // 4. The parts.
  std::vector<std::string> recorded;  // categories already swapped in this call
  for (const AddonSelection& a : kept) {
    const OptionView* addon = find_addon_option(context, a.addon_id);
    // One unknown add-on fails the whole resolution; parts already built are discarded.
    if (addon == nullptr) return std::unexpected(UnknownAddon{a.addon_id});
    // The chosen size is used here, not `recipe_size`: without a choice the size-specific lines
    // stay out even when a default recipe size picks the recipe.
    std::vector<IngredientLine> lines = option_lines_for_size(*addon, view_of(selection.size_label));

    ConfiguredPart part;
    part.option_id = addon->id;
    // Quantities below 2, including 0 and negative ones, count as 1.
    part.qty = a.quantity >= 2 ? a.quantity : 1;
    part.unit_price_minor = addon->price;

    std::optional<SwapTarget> target = option_swap_target(*addon);
    if (!target) {
      part.adds_ingredients = !lines.empty();
      out.parts.push_back(std::move(part));
      continue;
    }
    part.swap = target;

    // Swaps with different keys can still name one category, and the recipe's ingredient can be
    // replaced only once. A later swap of that category gets no base ingredient and so no price
    // reduction.
    if (std::find(recorded.begin(), recorded.end(), target->category) == recorded.end()) {
      if (const RecipeLine* r = line_of_category(target->category)) part.base_ingredient_id = r->ingredient_id;
    }

    std::optional<IngredientLine> fresh;
    if (!target->category_id || !addon->replaces) {
      if (lines.empty()) {  // nothing to put in: priced as a plain add-on
        out.parts.push_back(std::move(part));
        continue;
      }
      fresh = lines.front();
    } else {
      // `replaces` names the ingredient this swap puts in. A line with the same id is preferred
      // for its name and unit in the size; without one the reference itself supplies them.
      const IngredientRef& ref = *addon->replaces;
      auto it = std::find_if(lines.begin(), lines.end(), [&](const IngredientLine& l) { return l.id == ref.id; });
      fresh = it != lines.end() ? *it : IngredientLine{ref.id, ref.name, ref.unit};
    }

    // Choosing what the recipe already uses is free whatever the add-on costs. The category is not
    // recorded, so a later swap of it under another key still finds the recipe's ingredient.
    if (fresh->id && part.base_ingredient_id && *fresh->id == *part.base_ingredient_id) {
      part.unit_price_minor = 0;
      part.is_swap = true;
      part.is_recipe_default = true;
      part.new_ingredient = std::move(fresh);
      out.parts.push_back(std::move(part));
      continue;
    }

    const BaseCandidate* base =
        part.base_ingredient_id ? find_base_option(item, *part.base_ingredient_id, *addon, *target) : nullptr;
    // The subtraction is done in 128 bits because the difference of two 64-bit prices may not fit
    // in 64. An add-on at 600 against a base of 450 costs 150; against 800 the result of -200
    // becomes 0.
    const i128 difference = static_cast<i128>(addon->price) - (base != nullptr ? base->price : 0);
    part.unit_price_minor = difference > 0 ? detail::saturate_i64(difference) : 0;
    if (base != nullptr) {
      part.base_option = BaseOption{base->option_id, base->name};
      part.base_price_minor = base->price;
    }
    part.new_ingredient = std::move(fresh);
    part.is_swap = true;
    if (line_of_category(target->category) != nullptr &&
        std::find(recorded.begin(), recorded.end(), target->category) == recorded.end()) {
      recorded.push_back(target->category);
    }
    out.parts.push_back(std::move(part));
  }

  // 5. Optional fields.
  for (const std::string& id : selection.optional_field_ids) {
    auto it = std::find_if(item.optionals.begin(), item.optionals.end(), [&](const OptionalView& o) { return o.id == id; });
    if (it == item.optionals.end()) {
      out.notices.push_back({ConfigNoticeKind::unknown_optional, id, std::nullopt});
    } else if (!it->size_label || (selection.size_label && *selection.size_label == *it->size_label)) {
      out.optionals.push_back({it->id, it->price});
    } else {
      out.notices.push_back({ConfigNoticeKind::optional_not_for_size, id, it->size_label});
    }
  }

  // 6. Totals saturate (each product, then the sum) rather than wrap; the cart's checked line
  // arithmetic then refuses such a line.
  i128 parts_total = 0;
  for (const ConfiguredPart& p : out.parts) {
    parts_total += detail::saturate_i64(static_cast<i128>(p.qty) * p.unit_price_minor);
  }
  i128 optionals_total = 0;
  for (const ChosenOptional& o : out.optionals) optionals_total += o.price_minor;
  out.parts_total_minor = detail::saturate_i64(parts_total);
  out.optionals_total_minor = detail::saturate_i64(optionals_total);
  return out;
}

std::optional<std::int64_t> cheapest_size_price(const ItemView& item, std::optional<std::string_view> size_label) {
  std::optional<std::int64_t> lowest;
  for (const SizeView& s : item.sizes) {
    if (s.is_active && s.price && (!lowest || *s.price < *lowest)) lowest = s.price;
  }
  // This comes before the branch prices are read, so an item with no active priced size has no
  // price even if a branch price is set.
  if (!lowest) return std::nullopt;
  std::int64_t price = item.branch_price ? *item.branch_price : *lowest;
  if (size_label) {
    // Only the first size of the label is asked for a branch price, active or not. A branch price
    // on a later size of the same label is ignored.
    auto first = std::find_if(item.sizes.begin(), item.sizes.end(), [&](const SizeView& s) { return s.label == *size_label; });
    if (first != item.sizes.end() && first->branch_price) return *first->branch_price;
    auto active = std::find_if(item.sizes.begin(), item.sizes.end(),
                               [&](const SizeView& s) { return s.label == *size_label && s.is_active; });
    // If the label's first active size has no price, the base price stands; further sizes of that
    // label are not tried.
    if (active != item.sizes.end() && active->price) price = *active->price;
  }
  return price;
}

std::optional<std::int64_t> configured_unit_price(const ItemContext& context, std::optional<std::string_view> size_label,
                                                  std::string_view addon_id) {
  // Going through the full resolution keeps this answer in step with the price a real selection of
  // that one add-on gets.
  ItemSelection one;
  if (size_label) one.size_label = std::string(*size_label);
  one.addons.push_back({std::string(addon_id), 1});
  auto resolved = resolve_configured_item(context, one);
  if (!resolved || resolved->parts.empty()) return std::nullopt;
  return resolved->parts.front().unit_price_minor;
}

bool configured_part_flag(const ItemContext& context, std::optional<std::string_view> size_label,
                          std::string_view addon_id) {
  ItemSelection one;
  if (size_label) one.size_label = std::string(*size_label);
  one.addons.push_back({std::string(addon_id), 1});
  auto resolved = resolve_configured_item(context, one);
  // An unknown add-on answers false, the same as an ordinary one; `configured_unit_price` tells
  // them apart by returning none.
  return resolved && !resolved->parts.empty() && resolved->parts.front().is_recipe_default;
}

ItemView refresh_base_candidates(ItemView item, std::span<const OptionView> options) {
  for (BaseCandidates& base : item.bases) {
    for (BaseCandidate& c : base.candidates) {
      auto it = std::find_if(options.begin(), options.end(), [&](const OptionView& o) { return o.id == c.option_id; });
      // Candidates are matched by `option_id`, which stays as it is. The copied fields are those
      // `find_base_option` matches on and the price a swap is compared with, so stale ones would
      // change swap prices.
      if (it == options.end()) continue;
      c.name = it->name;
      c.kind = it->kind;
      c.price = it->price;
      c.group_id = it->group_id;
      c.swap_category_id = it->swap_category_id;
    }
  }
  return item;
}

}  // namespace velto::rules
