/*
 * Turns a menu item and a list of add-ons into the views the rules read, taking delivered views
 * where the menu has them and deriving the rest from the menu records. Options come before the
 * item, because a delivered item view has its base candidates refreshed from them. One path builds
 * independent copies; the other keeps its results in the menu's `rule_inputs`, found by the item's
 * position, and returns references to them. Options known only from the catalog document are
 * appended to the add-on options in a separate list per item.
 */
#include "core/recipe/rule_inputs.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace velto::recipe {

rules::OptionView legacy_option_view(const menu::AddonItemView& addon) {
  rules::OptionView view;
  view.id = addon.id;
  view.name = addon.name;
  view.kind = addon.addon_type;
  view.price = addon.default_price;
  view.ingredients.reserve(addon.ingredients.size());
  for (const menu::AddonIngredientView& i : addon.ingredients) {
    view.ingredients.push_back({i.org_ingredient_id, i.ingredient_name, i.ingredient_unit});
  }
  return view;
}

namespace {

// Keeps the order of first appearance, which decides the fallback size and the order of the bases
// below.
void append_unique(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

// The sizes with the active ones first, the item's order kept among equals.
std::vector<const rules::SizeView*> active_first(const std::vector<rules::SizeView>& sizes) {
  // These pointers refer into `sizes`, which must outlive the result and stay unchanged meanwhile.
  std::vector<const rules::SizeView*> out;
  out.reserve(sizes.size());
  for (const rules::SizeView& s : sizes) out.push_back(&s);
  std::stable_partition(out.begin(), out.end(), [](const rules::SizeView* s) { return s->is_active; });
  return out;
}

// `row_labels` holds the labels the rows really carry. With S inactive, M and L active and rows
// for S and L, the order tried is M, L, S: M has no row, so L is the default.
std::optional<std::string> default_recipe_size(const menu::MenuItemView& item, const std::vector<rules::SizeView>& sizes,
                                               const std::vector<std::string>& row_labels) {
  if (item.recipe_lines.empty()) return std::nullopt;
  const std::vector<const rules::SizeView*> ordered = active_first(sizes);
  for (const rules::SizeView* s : ordered) {
    if (std::find(row_labels.begin(), row_labels.end(), s->label) != row_labels.end()) return s->label;
  }
  // No size matches a row here. A row's label still selects some rows, whereas a size's label
  // would miss all labelled ones.
  if (!row_labels.empty()) return row_labels.front();
  if (!ordered.empty()) return ordered.front()->label;
  return std::nullopt;
}

std::vector<rules::BaseCandidates> legacy_bases(const menu::MenuItemView& item,
                                                std::span<const menu::AddonItemView> addons) {
  std::vector<std::string> ids;
  for (const menu::RecipeLineView& row : item.recipe_lines) {
    if (row.org_ingredient_id) append_unique(ids, *row.org_ingredient_id);
  }
  if (ids.empty()) return {};
  std::vector<const menu::AddonItemView*> ordered;
  ordered.reserve(addons.size());
  for (const menu::AddonItemView& a : addons) ordered.push_back(&a);
  // Candidates are collected in this order, so active add-ons come first in each base.
  std::stable_partition(ordered.begin(), ordered.end(), [](const menu::AddonItemView* a) { return a->is_active; });

  std::vector<rules::BaseCandidates> bases;
  for (const std::string& id : ids) {
    rules::BaseCandidates base{id, {}};
    for (const menu::AddonItemView* a : ordered) {
      // An add-on with ingredients of several bases becomes a candidate of each, but once per
      // base, however many of its lines match.
      const bool carries = std::any_of(a->ingredients.begin(), a->ingredients.end(),
                                       [&](const menu::AddonIngredientView& i) { return i.org_ingredient_id == id; });
      if (carries) base.candidates.push_back({a->id, a->name, a->addon_type, a->default_price, std::nullopt, std::nullopt});
    }
    if (!base.candidates.empty()) bases.push_back(std::move(base));
  }
  return bases;
}

}  // namespace

rules::ItemView legacy_item_view(const menu::MenuItemView& item, std::span<const menu::AddonItemView> addons) {
  rules::ItemView view;
  view.id = item.id;
  view.branch_price = item.base_price_minor;

  for (const menu::ItemSizeView& s : item.sizes) {
    view.sizes.push_back({s.label, s.price_override_minor, s.is_active, std::nullopt});
  }
  // This has to precede the label collection below: it puts "one_size" among the labels, so rows
  // without a size get a line even when the item has no sizes.
  if (item.sizes.empty()) view.sizes.push_back({"one_size", item.base_price_minor, true, std::nullopt});

  std::vector<std::string> row_labels;
  for (const menu::RecipeLineView& row : item.recipe_lines) {
    if (row.size_label) append_unique(row_labels, *row.size_label);
  }
  // A separate copy, since the default size must be chosen from the rows' labels alone. With rows
  // for L and sizes M and L the list becomes L, M, and a row without a size turns into two lines.
  std::vector<std::string> labels = row_labels;
  for (const rules::SizeView& s : view.sizes) append_unique(labels, s.label);

  for (const menu::RecipeLineView& row : item.recipe_lines) {
    std::optional<std::string> category;
    if (!row.category.empty()) category = row.category;
    if (row.size_label) {
      view.recipe.push_back({*row.size_label, category, row.org_ingredient_id});
      continue;
    }
    for (const std::string& label : labels) view.recipe.push_back({label, category, row.org_ingredient_id});
  }

  // Uses the view's sizes, not the item's, so that the added "one_size" can be chosen too.
  view.default_recipe_size = default_recipe_size(item, view.sizes, row_labels);
  view.bases = legacy_bases(item, addons);
  for (const menu::OptionalFieldView& o : item.optional_fields) {
    // Inactive fields stay out of the rules' view, although recipe_lines_for still lists their
    // ingredients when given their id.
    if (o.is_active) view.optionals.push_back({o.id, o.price_minor, std::nullopt});
  }
  return view;
}

namespace {

// Gives one view per add-on at the same index, duplicates included.
std::vector<rules::OptionView> option_views(const menu::SharedMenu& menu, std::span<const menu::AddonItemView> addons) {
  std::vector<rules::OptionView> options;
  options.reserve(addons.size());
  for (const menu::AddonItemView& a : addons) {
    auto delivered = menu.option_pricing.find(a.id);
    options.push_back(delivered != menu.option_pricing.end() ? delivered->second : legacy_option_view(a));
  }
  return options;
}

rules::ItemView item_view(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                          std::span<const menu::AddonItemView> addons, std::span<const rules::OptionView> options) {
  auto delivered = menu.item_pricing.find(item.id);
  return delivered != menu.item_pricing.end() ? rules::refresh_base_candidates(delivered->second, options)
                                               : legacy_item_view(item, addons);
}

}  // namespace

rules::ItemContext build_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item,
                                     std::span<const menu::AddonItemView> addons) {
  rules::ItemContext inputs;
  inputs.options = option_views(menu, addons);
  // Reads the options just stored, so the two assignments cannot change places.
  inputs.item = item_view(menu, item, addons, inputs.options);
  return inputs;
}

rules::ItemContextRef menu_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  // The options are shared by all items of the menu. They are fetched first because making the
  // item's view reads them.
  const std::vector<rules::OptionView>& options = menu.rule_inputs.options([&] { return option_views(menu, menu.addons); });
  // Subtracting pointers is defined only within one array, so `item` must be the element itself;
  // even an equal copy breaks this.
  const auto position = static_cast<std::size_t>(&item - menu.items.data());
  const rules::ItemView* view =
      menu.rule_inputs.item(position, menu.items.size(), [&] { return item_view(menu, item, menu.addons, options); });
  return rules::ItemContextRef(*view, options);
}

std::vector<rules::OptionView> catalog_document_options(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  std::vector<rules::OptionView> out;
  const menu::UnifiedItem* entry = menu::find_unified_item(menu, item.id);
  if (entry == nullptr) return out;
  // Holds views of strings owned by the menu, which stays unchanged during the call. Starting with
  // the add-on and optional field ids makes one insertion test both for those and for repeats.
  std::unordered_set<std::string_view> known;
  for (const menu::AddonItemView& a : menu.addons) known.insert(a.id);
  for (const menu::OptionalFieldView& f : item.optional_fields) known.insert(f.id);
  for (const menu::UnifiedGroup& g : entry->modifier_groups) {
    for (const menu::UnifiedOption& o : g.options) {
      // Availability is tested first, so an unavailable option does not register its id and a
      // later available one with the same id is still taken.
      if (!o.is_available || !known.insert(o.id).second) continue;
      // A delivered view is copied whole, so its kind and group are its own and not those of the
      // group being walked.
      if (auto delivered = menu.option_pricing.find(o.id); delivered != menu.option_pricing.end()) {
        out.push_back(delivered->second);
        continue;
      }
      rules::OptionView view;
      view.id = o.id;
      view.name = rules::pick_translation(o.name_translations, o.name, menu.locale);
      view.kind = g.legacy_addon_type.value_or("");
      view.price = o.price;
      view.group_id = g.group_id;
      out.push_back(std::move(view));
    }
  }
  return out;
}

rules::ItemContextRef menu_item_rule_inputs(const menu::SharedMenu& menu, const menu::MenuItemView& item) {
  const rules::ItemContextRef plain = menu_rule_inputs(menu, item);
  const auto position = static_cast<std::size_t>(&item - menu.items.data());
  const std::vector<rules::OptionView>* own = menu.rule_inputs.item_options(position, menu.items.size(), [&] {
    std::vector<rules::OptionView> extra = catalog_document_options(menu, item);
    // An empty list stands for "nothing to add" and spares such items a copy of all add-on views.
    if (extra.empty()) return extra;
    // The add-on views keep their indexes and the extra ones follow: 40 add-ons and 2 extras give
    // 42 views, the extras at 40 and 41.
    std::vector<rules::OptionView> all(plain.options.begin(), plain.options.end());
    all.insert(all.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return all;
  });
  // The item view is the plain one in both cases, so its base candidates were made from the add-on
  // list without the extra options.
  return own == nullptr || own->empty() ? plain : rules::ItemContextRef(*plain.item, *own);
}

}  // namespace velto::recipe
