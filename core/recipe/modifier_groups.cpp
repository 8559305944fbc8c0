#include "core/recipe/modifier_groups.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/wide_int.h"
#include "core/recipe/rule_inputs.h"
#include "rules/catalog.h"

namespace velto::recipe {

bool is_swappable_legacy_type(std::string_view addon_type) {
  return rules::group_swap_target(addon_type, std::nullopt, std::nullopt, std::nullopt).has_value();
}

std::vector<ModifierOptionView> addon_views_of_type(std::span<const ItemAddonView> views, std::string_view addon_type) {
  std::vector<ModifierOptionView> out;
  for (const ItemAddonView& v : views) {
    if (v.addon_type == addon_type) out.push_back({v.id, v.name, v.price_minor});
  }
  return out;
}

std::optional<ModifierGroupView> optional_fields_group(std::span<const menu::OptionalFieldView> fields) {
  ModifierGroupView group{"options", "options", ModifierGroupKind::optional, std::nullopt, false, 0, std::nullopt,
                          std::nullopt, {}};
  for (const menu::OptionalFieldView& f : fields) {
    if (f.is_active) group.options.push_back({f.id, f.name, f.price_minor});
  }
  if (group.options.empty()) return std::nullopt;
  return group;
}

namespace {

// One add-on chosen alone at quantity 1 and no size, resolved against the item on a context that
// refers to the add-on's own option view (rules::configured_unit_price and configured_part_flag,
// without copying the view into a context of its own).
std::optional<rules::ConfiguredPart> alone_part(const rules::ItemView& item, const rules::OptionView* option,
                                                std::string_view addon_id) {
  rules::ItemSelection one;
  one.addons.push_back({std::string(addon_id), 1});
  const rules::ItemContextRef alone(item, option != nullptr ? std::span<const rules::OptionView>(option, 1)
                                                            : std::span<const rules::OptionView>());
  auto resolved = rules::resolve_configured_item(alone, one);
  if (!resolved || resolved->parts.empty()) return std::nullopt;
  return std::move(resolved->parts.front());
}

// Where a menu's add-ons and its kept option views sit, by id, made once per menu: the groups of
// an item that shows a few add-ons find those by look-up instead of passing over the menu's whole
// list (and hashing every id in it) once for each item.
struct AddonLookup {
  std::span<const menu::AddonItemView> addons;   // the menu's add-ons it was made over
  std::span<const rules::OptionView> options;    // the menu's kept option views it was made over
  std::unordered_map<std::string_view, std::size_t> addon_at;               // id to its position
  std::unordered_map<std::string_view, const rules::OptionView*> first_option;  // id to its first view
  bool unique_addon_ids = true;  // no id repeats among the add-ons (else the lists are scanned)

  // Whether it serves these inputs and add-ons: the very lists it was made over.
  bool serves(rules::ItemContextRef inputs, std::span<const menu::AddonItemView> list) const {
    return unique_addon_ids && list.data() == addons.data() && list.size() == addons.size() &&
           inputs.options.data() == options.data() && inputs.options.size() == options.size();
  }
  const rules::OptionView* option(std::string_view id) const {
    auto it = first_option.find(id);
    return it == first_option.end() ? nullptr : it->second;
  }
  const menu::AddonItemView* addon(std::string_view id) const {
    auto it = addon_at.find(id);
    return it == addon_at.end() ? nullptr : &addons[it->second];
  }
};

AddonLookup make_addon_lookup(std::span<const menu::AddonItemView> addons, std::span<const rules::OptionView> options) {
  AddonLookup lookup{.addons = addons, .options = options};
  lookup.addon_at.reserve(addons.size());
  for (std::size_t i = 0; i < addons.size(); ++i) {
    if (!lookup.addon_at.try_emplace(addons[i].id, i).second) lookup.unique_addon_ids = false;
  }
  lookup.first_option.reserve(options.size());
  for (const rules::OptionView& o : options) lookup.first_option.try_emplace(o.id, &o);
  return lookup;
}

// item_addon_views over rule inputs held elsewhere (the menu's kept ones), for the add-ons whose id
// is in `wanted` only (null: every add-on), in list order, each view as item_addon_views gives it:
// groups that show a few add-ons pay for those, not for the menu's whole list. With a `lookup`
// that serves these lists, the wanted ids are looked up rather than the lists walked.
std::vector<ItemAddonView> wanted_addon_views(rules::ItemContextRef inputs, std::span<const menu::AddonItemView> addons,
                                              const std::unordered_set<std::string_view>* wanted,
                                              const AddonLookup* lookup) {
  const auto view_of = [&](const menu::AddonItemView& addon, const rules::OptionView* own) {
    const auto part = alone_part(*inputs.item, own, addon.id);
    return ItemAddonView{.id = addon.id,
                         .name = addon.name,
                         .addon_type = addon.addon_type,
                         .price_minor = part ? part->unit_price_minor : addon.default_price};
  };
  std::vector<ItemAddonView> out;
  if (wanted != nullptr && lookup != nullptr && lookup->serves(inputs, addons)) {
    std::vector<std::size_t> at;
    at.reserve(wanted->size());
    for (std::string_view id : *wanted) {
      if (auto found = lookup->addon_at.find(id); found != lookup->addon_at.end()) at.push_back(found->second);
    }
    std::sort(at.begin(), at.end());
    for (std::size_t i : at) {
      const menu::AddonItemView& addon = addons[i];
      if (addon.is_active) out.push_back(view_of(addon, lookup->option(addon.id)));
    }
    return out;
  }
  const auto needed = [&](std::string_view id) { return wanted == nullptr || wanted->contains(id); };
  std::unordered_map<std::string_view, const rules::OptionView*> first;
  first.reserve(wanted != nullptr ? wanted->size() : inputs.options.size());
  for (const rules::OptionView& o : inputs.options) {
    if (needed(o.id)) first.try_emplace(o.id, &o);
  }
  for (const menu::AddonItemView& addon : addons) {
    if (!addon.is_active || !needed(addon.id)) continue;
    const auto own = first.find(addon.id);
    out.push_back(view_of(addon, own != first.end() ? own->second : nullptr));
  }
  return out;
}

// Swap questions about the options of one item's rule inputs (of the ids in `wanted` only; null:
// all): the first option view of an id by look-up, and an option resolved alone against the item
// on a context that refers to that one option, which gives the same part as the whole list
// without scanning or copying it per option.
class SwapJudge {
 public:
  // With a `lookup` made over these inputs' options, an id is looked up there (when wanted).
  SwapJudge(rules::ItemContextRef inputs, const std::unordered_set<std::string_view>* wanted,
            const AddonLookup* lookup = nullptr)
      : item_(inputs.item), wanted_(wanted) {
    if (lookup != nullptr && inputs.options.data() == lookup->options.data() &&
        inputs.options.size() == lookup->options.size()) {
      lookup_ = lookup;
      return;
    }
    first_.reserve(wanted != nullptr ? wanted->size() : inputs.options.size());
    for (const rules::OptionView& o : inputs.options) {
      if (wanted == nullptr || wanted->contains(o.id)) first_.try_emplace(o.id, &o);
    }
  }

  const rules::OptionView* find(std::string_view id) const {
    if (lookup_ != nullptr) return wanted_ == nullptr || wanted_->contains(id) ? lookup_->option(id) : nullptr;
    auto it = first_.find(id);
    return it == first_.end() ? nullptr : it->second;
  }

  bool has_swap_target(std::string_view id) const {
    const rules::OptionView* o = find(id);
    return o != nullptr && rules::option_swap_target(*o).has_value();
  }

  // Whether the option, chosen alone, puts in what the recipe already holds.
  bool is_recipe_default(std::string_view id) const {
    const rules::OptionView* o = find(id);
    if (o == nullptr) return false;
    const auto part = alone_part(*item_, o, id);
    return part && part->is_recipe_default;
  }

  // The first listed option the recipe already holds.
  std::optional<std::string> default_option(std::span<const ModifierOptionView> options) const {
    for (const ModifierOptionView& o : options) {
      if (is_recipe_default(o.id)) return o.id;
    }
    return std::nullopt;
  }

 private:
  const rules::ItemView* item_;
  const std::unordered_set<std::string_view>* wanted_;
  const AddonLookup* lookup_ = nullptr;
  std::unordered_map<std::string_view, const rules::OptionView*> first_;
};

// "milk_type", "coffee_type", the other types in byte order, "extra" last.
int type_rank(std::string_view type) {
  if (type == "milk_type") return 0;
  if (type == "coffee_type") return 1;
  if (type == "extra") return 3;
  return 2;
}

ModifierGroupView addon_group(std::string id, std::string name, std::string addon_type, bool required,
                              std::int32_t min, std::optional<std::int32_t> max,
                              std::optional<std::string> default_option, std::vector<ModifierOptionView> options) {
  return {std::move(id), std::move(name),   ModifierGroupKind::addon,  std::move(addon_type),
          required,      std::max(min, 0),  max,                       std::move(default_option),
          std::move(options)};
}

std::vector<ModifierGroupView> legacy_groups(const menu::MenuItemView& item, rules::ItemContextRef inputs,
                                             std::span<const ItemAddonView> views,
                                             const AddonLookup* lookup = nullptr) {
  std::vector<ItemAddonView> candidates;
  for (const ItemAddonView& v : views) {
    if (item.allowed_addon_ids.empty() ||
        std::find(item.allowed_addon_ids.begin(), item.allowed_addon_ids.end(), v.id) != item.allowed_addon_ids.end()) {
      candidates.push_back(v);
    }
  }
  std::unordered_set<std::string_view> candidate_ids;
  for (const ItemAddonView& c : candidates) candidate_ids.insert(c.id);
  const SwapJudge judge(inputs, &candidate_ids, lookup);
  const auto swaps = [&](std::string_view type, const std::vector<ModifierOptionView>& options) {
    return is_swappable_legacy_type(type) ||
           std::any_of(options.begin(), options.end(), [&](const ModifierOptionView& o) { return judge.has_swap_target(o.id); });
  };

  std::vector<ModifierGroupView> groups;
  std::vector<std::string> covered;
  for (const menu::AddonSlotView& slot : item.addon_slots) {
    covered.push_back(slot.addon_type);
    std::vector<ModifierOptionView> options = addon_views_of_type(candidates, slot.addon_type);
    if (options.empty()) continue;
    std::optional<std::int32_t> max = slot.max_selections;
    if (swaps(slot.addon_type, options)) max = max ? std::min(*max, 1) : 1;
    std::optional<std::string> default_option = judge.default_option(options);
    groups.push_back(addon_group(slot.id, slot.label.value_or(slot.addon_type), slot.addon_type, slot.is_required,
                                 slot.min_selections, max, std::move(default_option), std::move(options)));
  }

  std::vector<std::string> types;
  for (const ItemAddonView& c : candidates) {
    if (std::find(covered.begin(), covered.end(), c.addon_type) != covered.end()) continue;
    if (std::find(types.begin(), types.end(), c.addon_type) == types.end()) types.push_back(c.addon_type);
  }
  std::stable_sort(types.begin(), types.end(), [](const std::string& a, const std::string& b) {
    const int ra = type_rank(a), rb = type_rank(b);
    return ra != rb ? ra < rb : (ra == 2 && a < b);
  });
  for (const std::string& type : types) {
    std::vector<ModifierOptionView> options = addon_views_of_type(candidates, type);
    const bool swap = swaps(type, options);
    std::optional<std::string> default_option = judge.default_option(options);
    groups.push_back(addon_group("type:" + type, type, type, false, 0, swap ? std::optional<std::int32_t>(1) : std::nullopt,
                                 std::move(default_option), std::move(options)));
  }
  return groups;
}

std::vector<ModifierGroupView> unified_groups(std::span<const menu::UnifiedGroup> groups,
                                              const menu::MenuItemView& item,
                                              std::span<const menu::AddonItemView> addons,
                                              rules::ItemContextRef inputs, std::span<const ItemAddonView> views,
                                              std::string_view locale, const AddonLookup* lookup = nullptr) {
  // Only the groups' options are ever asked about, listed or not.
  std::unordered_set<std::string_view> asked;
  for (const menu::UnifiedGroup& g : groups) {
    for (const menu::UnifiedOption& o : g.options) asked.insert(o.id);
  }
  std::unordered_map<std::string_view, const menu::AddonItemView*> menu_addons;
  if (lookup != nullptr && lookup->serves(inputs, addons)) {
    for (std::string_view id : asked) {
      if (const menu::AddonItemView* a = lookup->addon(id)) menu_addons.try_emplace(a->id, a);
    }
  } else {
    for (const menu::AddonItemView& a : addons) {
      if (asked.contains(a.id)) menu_addons.try_emplace(a.id, &a);
    }
  }
  std::unordered_map<std::string_view, std::int64_t> view_prices;
  for (const ItemAddonView& v : views) view_prices.try_emplace(v.id, v.price_minor);
  const auto is_optional_field = [&](std::string_view id) {
    return std::any_of(item.optional_fields.begin(), item.optional_fields.end(),
                       [&](const menu::OptionalFieldView& f) { return f.id == id; });
  };
  const SwapJudge judge(inputs, &asked, lookup);

  std::vector<ModifierGroupView> out;
  for (const menu::UnifiedGroup& g : groups) {
    std::vector<ModifierOptionView> options;
    for (const menu::UnifiedOption& o : g.options) {
      if (!o.is_available || (is_optional_field(o.id) && !menu_addons.contains(o.id))) continue;
      const auto price = view_prices.find(o.id);
      options.push_back({o.id, rules::pick_translation(o.name_translations, o.name, locale),
                         price != view_prices.end() ? price->second : o.price});
    }
    if (options.empty()) continue;

    const bool swap = g.effect == "swaps" || (g.legacy_addon_type && is_swappable_legacy_type(*g.legacy_addon_type)) ||
                      std::any_of(g.options.begin(), g.options.end(),
                                  [&](const menu::UnifiedOption& o) { return judge.has_swap_target(o.id); });
    std::optional<std::string> addon_type = g.legacy_addon_type;
    if (!addon_type && swap) {
      for (const menu::UnifiedOption& o : g.options) {
        auto a = menu_addons.find(o.id);
        if (a != menu_addons.end() && judge.has_swap_target(o.id)) {
          addon_type = a->second->addon_type;
          break;
        }
      }
    }
    std::string name = !g.name.empty() ? rules::pick_translation(g.name_translations, g.name, locale)
                                       : g.legacy_addon_type.value_or("extra");
    std::int32_t min = std::max(g.min, 0);
    std::optional<std::int32_t> max = g.max;
    std::optional<std::string> default_option;
    if (swap) {
      max = 1;
      min = g.min > 0 ? 1 : 0;
      default_option = judge.default_option(options);
    } else if (g.selection_type == "single" && !g.max) {
      max = 1;
    }
    out.push_back({g.group_id, std::move(name), ModifierGroupKind::addon, std::move(addon_type), g.is_required, min, max,
                   std::move(default_option), std::move(options)});
  }
  return out;
}

}  // namespace

std::vector<ModifierGroupView> legacy_modifier_groups(const menu::MenuItemView& item, const rules::ItemContext& inputs,
                                                      std::span<const ItemAddonView> views) {
  return legacy_groups(item, rules::ItemContextRef(inputs), views);
}

std::vector<ModifierGroupView> unified_modifier_groups(std::span<const menu::UnifiedGroup> groups,
                                                       const menu::MenuItemView& item,
                                                       std::span<const menu::AddonItemView> addons,
                                                       const rules::ItemContext& inputs,
                                                       std::span<const ItemAddonView> views, std::string_view locale) {
  return unified_groups(groups, item, addons, rules::ItemContextRef(inputs), views, locale);
}

namespace {

// The unified document's groups of the item when they decide its groups (the catalog path).
const std::vector<menu::UnifiedGroup>* catalog_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  const menu::UnifiedItem* entry = menu::find_unified_item(menu, item.id);
  return entry != nullptr && !entry->modifier_groups.empty() ? &entry->modifier_groups : nullptr;
}

}  // namespace

bool item_may_need_choice(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  if (const auto* groups = catalog_groups(menu, item)) {
    return std::any_of(groups->begin(), groups->end(), [](const menu::UnifiedGroup& g) { return g.min > 0; });
  }
  return std::any_of(item.addon_slots.begin(), item.addon_slots.end(),
                     [](const menu::AddonSlotView& slot) { return slot.min_selections > 0; });
}

std::vector<ModifierGroupView> item_modifier_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  // An item of the menu reads the rule inputs the menu keeps; one from elsewhere builds its own.
  const std::less<const menu::MenuItemView*> before;
  const bool kept = !menu.items.empty() && !before(&item, menu.items.data()) &&
                    before(&item, menu.items.data() + menu.items.size());
  std::optional<rules::ItemContext> built;
  if (!kept) built = build_rule_inputs(menu, item, menu.addons);
  const rules::ItemContextRef inputs = kept ? menu_rule_inputs(menu, item) : rules::ItemContextRef(*built);
  const std::vector<menu::UnifiedGroup>* catalog = catalog_groups(menu, item);
  // The add-on views that the groups can show: the catalog groups' options, or the add-ons the
  // item allows (every add-on when it names none).
  std::unordered_set<std::string_view> shown;
  if (catalog != nullptr) {
    for (const menu::UnifiedGroup& g : *catalog) {
      for (const menu::UnifiedOption& o : g.options) shown.insert(o.id);
    }
  } else {
    for (const std::string& id : item.allowed_addon_ids) shown.insert(id);
  }
  const bool every = catalog == nullptr && item.allowed_addon_ids.empty();
  // The menu's look-up of its add-ons by id, over the option views it keeps (the kept inputs'
  // options are those).
  const AddonLookup* lookup =
      kept ? &menu.rule_inputs.addon_lookup<AddonLookup>([&] { return make_addon_lookup(menu.addons, inputs.options); })
           : nullptr;
  const std::vector<ItemAddonView> views = wanted_addon_views(inputs, menu.addons, every ? nullptr : &shown, lookup);
  std::vector<ModifierGroupView> groups =
      catalog != nullptr ? unified_groups(*catalog, item, menu.addons, inputs, views, menu.locale, lookup)
                         : legacy_groups(item, inputs, views, lookup);
  if (auto options = optional_fields_group(item.optional_fields)) groups.push_back(std::move(*options));
  return groups;
}

const std::vector<ModifierGroupView>& menu_modifier_groups(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  const auto position = static_cast<std::size_t>(&item - menu.items.data());
  return *menu.rule_inputs.item_groups<std::vector<ModifierGroupView>>(
      position, menu.items.size(), [&] { return item_modifier_groups(menu, item); });
}

Result<std::vector<ModifierGroupView>> list_item_modifier_groups(const menu::SharedMenu& menu, std::string_view item_id) {
  const menu::MenuItemView* item = menu::find_menu_item(menu, item_id);
  if (item == nullptr) return std::unexpected(VeltoError::validation("item", "unknown item"));
  return item_modifier_groups(menu, *item);
}

std::vector<GroupSelectionCount> group_selection_counts(std::span<const ModifierGroupView> groups,
                                                        std::span<const rules::AddonSelection> addons,
                                                        std::span<const std::string> optional_field_ids) {
  std::vector<GroupSelectionCount> out;
  out.reserve(groups.size());
  for (const ModifierGroupView& g : groups) {
    const auto listed = [&](std::string_view id) {
      return std::any_of(g.options.begin(), g.options.end(), [&](const ModifierOptionView& o) { return o.id == id; });
    };
    i128 selected = 0;
    if (g.kind == ModifierGroupKind::optional) {
      for (const std::string& id : optional_field_ids) selected += listed(id) ? 1 : 0;
    } else {
      for (const rules::AddonSelection& a : addons) {
        if (listed(a.addon_id)) selected += a.quantity >= 2 ? a.quantity : 1;
      }
    }
    out.push_back({g.id, saturate_i64(selected), g.min});
  }
  return out;
}

}  // namespace velto::recipe
