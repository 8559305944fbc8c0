// Configured items: a menu item in a size, with add-ons (each with a quantity) and optional
// fields, resolved into priced parts.
//
// Decides which add-ons are ingredient swaps, which ingredient a swap puts into the recipe and
// what it costs (the difference to the add-on that stands for the recipe's own ingredient, never
// below 0), and prices the item itself at a size. Pure; lists are scanned linearly (they are the
// short lists of one item). Totals saturate at the signed 64-bit range instead of wrapping.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/catalog.h"

namespace velto::rules {

// An item's `ItemView` with the `OptionView`s of the add-ons it may be configured with, in
// order. Assemble it with `refresh_base_candidates` so swaps price against current add-ons.
struct ItemContext {
  ItemView item;
  std::vector<OptionView> options;
};

// The same inputs held elsewhere (an `ItemContext`, or views a menu keeps): it refers to them and
// lives no longer than they do. Made from a named context only, never from a temporary one.
struct ItemContextRef {
  const ItemView* item = nullptr;
  std::span<const OptionView> options;

  ItemContextRef() = default;
  ItemContextRef(const ItemView& i, std::span<const OptionView> o) : item(&i), options(o) {}
  explicit ItemContextRef(const ItemContext& context) : item(&context.item), options(context.options) {}
  explicit ItemContextRef(const ItemContext&& context) = delete;
};

struct AddonSelection {
  std::string addon_id;
  std::int64_t quantity = 0;

  bool operator==(const AddonSelection&) const = default;
};

struct ItemSelection {
  std::optional<std::string> size_label;
  std::vector<AddonSelection> addons;  // in the order chosen
  std::vector<std::string> optional_field_ids;
};

// What a swap add-on swaps. `swap_key` decides which swaps collide: "milk_type",
// "coffee_type" or "category:" + the swap category id.
struct SwapTarget {
  std::string category;  // as the recipe's `category` names it
  std::string swap_key;
  std::optional<std::string> category_id;  // none for the legacy kinds

  bool operator==(const SwapTarget&) const = default;
};

struct BaseOption {
  std::string option_id;
  std::string name;

  bool operator==(const BaseOption&) const = default;
};

struct ConfiguredPart {
  std::string option_id;
  std::optional<SwapTarget> swap;
  std::optional<std::string> base_ingredient_id;  // the recipe's ingredient of the swapped category
  std::optional<IngredientLine> new_ingredient;    // what the swap puts in
  std::optional<BaseOption> base_option;           // the add-on standing for the recipe's ingredient
  std::int64_t base_price_minor = 0;
  std::int64_t qty = 1;
  std::int64_t unit_price_minor = 0;
  bool is_swap = false;
  bool is_recipe_default = false;  // the swap puts in what the recipe already uses (priced 0)
  bool adds_ingredients = false;   // a plain add-on that brings ingredient lines in the size

  bool operator==(const ConfiguredPart&) const = default;
};

struct ChosenOptional {
  std::string id;
  std::int64_t price_minor = 0;

  bool operator==(const ChosenOptional&) const = default;
};

enum class ConfigNoticeKind : std::uint8_t { swaps_collapsed, unknown_optional, optional_not_for_size };

struct ConfigNotice {
  ConfigNoticeKind kind = ConfigNoticeKind::swaps_collapsed;
  std::string id;                         // the optional field (not for swaps_collapsed)
  std::optional<std::string> size_label;  // optional_not_for_size: the field's own size

  bool operator==(const ConfigNotice&) const = default;
};

struct ConfiguredItem {
  std::vector<ConfiguredPart> parts;  // kept add-ons, in order
  std::vector<ChosenOptional> optionals;
  std::vector<ConfigNotice> notices;
  std::int64_t parts_total_minor = 0;      // sum of qty * unit price
  std::int64_t optionals_total_minor = 0;  // sum of the optional prices

  bool operator==(const ConfiguredItem&) const = default;
};

// The failure of a resolution: a chosen add-on the item context does not hold.
struct UnknownAddon {
  std::string addon_id;

  bool operator==(const UnknownAddon&) const = default;
};

std::expected<ConfiguredItem, UnknownAddon> resolve_configured_item(ItemContextRef context,
                                                                    const ItemSelection& selection);
std::expected<ConfiguredItem, UnknownAddon> resolve_configured_item(const ItemContext& context,
                                                                    const ItemSelection& selection);

// The item's price at a size: the first size of that label with a `branch_price` gives it,
// else that label's first active size's `price` replaces the base price (the item's
// `branch_price`, else its cheapest active priced size). None when no active size has a price.
std::optional<std::int64_t> cheapest_size_price(const ItemView& item, std::optional<std::string_view> size_label);

std::optional<SwapTarget> group_swap_target(std::optional<std::string_view> kind, std::optional<std::string_view> effect,
                                            std::optional<std::string_view> swap_category_id,
                                            std::optional<std::string_view> swap_category_slug);
std::optional<SwapTarget> option_swap_target(const OptionView& option);

// The unit price of one add-on resolved alone at quantity 1 in the size; none on failure.
std::optional<std::int64_t> configured_unit_price(const ItemContext& context, std::optional<std::string_view> size_label,
                                                  std::string_view addon_id);

// Whether that add-on alone puts in the very ingredient the recipe uses (the default swap).
bool configured_part_flag(const ItemContext& context, std::optional<std::string_view> size_label,
                          std::string_view addon_id);

const OptionView* find_addon_option(ItemContextRef context, std::string_view addon_id);
const OptionView* find_addon_option(const ItemContext& context, std::string_view addon_id);

// The ingredient lines an add-on brings in a size: its `sized` lines of that size override
// `ingredients` by id and the rest are appended, sorted by `ingredient_line_order`; without a
// size or such lines, `ingredients` as stored.
std::vector<IngredientLine> option_lines_for_size(const OptionView& option, std::optional<std::string_view> size_label);

// The item with every base candidate brought up to date from the first add-on of the same id:
// name, kind, price, group and swap category (absent ones included). Others keep their values.
ItemView refresh_base_candidates(ItemView item, std::span<const OptionView> options);

}  // namespace velto::rules
