// What the order screen's combo sheet asks for: the combo detail, a new or one-tap draft, and the
// quote of a draft (its price and what is still missing or wrong).
//
// All take the menu as a `ComboMenu`, the sale's `SellContext` and the caller's language; they
// read nothing else. Detail and drafts answer none when the combo or its menu item is missing;
// the quote fails only then (validation, empty field, the text of "combo.unavailable") and
// reports every problem of the picks inside the quote.
//
// Quote figures come from `rules::validate_combo`: unit price = base price + upcharge; line total =
// combo quantity (at least 1) x unit price; surcharges and extras = sum of pick quantity x per-unit
// figure; savings = the requested quantity as given x (a-la-carte - unit price). Sums are taken
// wide and held at the signed 64-bit limits. A draft that does not validate is priced again with
// every slot's minimum at 0 (the picks made so far), else at the base price alone.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/combos/combo_model.h"

namespace velto::combos {

struct ComboDraft {
  std::string combo_id;
  std::optional<std::string> line_key;  // the cart line being edited
  std::int64_t quantity = 1;
  std::optional<std::string> notes;
  std::vector<ComboPickInput> picks;

  bool operator==(const ComboDraft&) const = default;
};

struct ComboQuoteView {
  std::int64_t base_price_minor = 0;
  std::int64_t unit_price_minor = 0;
  std::int64_t line_total_minor = 0;
  std::int64_t surcharges_minor = 0;
  std::int64_t extras_minor = 0;
  std::int64_t a_la_carte_minor = 0;
  std::int64_t savings_minor = 0;
  bool complete = false;
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::vector<ComboPickNeed> needs;

  bool operator==(const ComboQuoteView&) const = default;
};

struct ComboSizeOption {
  std::string size_label;
  std::int64_t price_minor = 0;
  std::int64_t surcharge_minor = 0;
  bool included = false;

  bool operator==(const ComboSizeOption&) const = default;
};

struct ComboChoiceDetail {
  std::string item_id;
  std::string item_name;
  std::optional<std::string> image;
  std::int64_t price_minor = 0;                    // at the included size
  std::optional<std::string> included_size_label;  // none when one-size
  std::int64_t surcharge_minor = 0;
  std::vector<ComboSizeOption> sizes;
  bool is_default = false;
  bool has_options = false;
  bool needs_choice = false;
  bool available = false;
  std::optional<std::string> reason;

  bool operator==(const ComboChoiceDetail&) const = default;
};

struct ComboSlotDetail {
  std::string slot_id;
  std::string slot_name;
  std::int64_t min = 0;
  std::int64_t max = 0;
  std::string label;
  std::optional<std::string> default_item_id;
  std::optional<std::string> default_size_label;
  std::vector<ComboChoiceDetail> choices;

  bool operator==(const ComboSlotDetail&) const = default;
};

struct ComboDetail {
  std::string combo_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> image;
  std::int64_t base_price_minor = 0;
  bool fixed = false;
  bool sellable = false;
  std::optional<std::string> reason;
  std::vector<ComboSlotDetail> slots;

  bool operator==(const ComboDetail&) const = default;
};

// The sizes of a choice's item that can be picked, with the surcharge of each.
std::vector<ComboSizeOption> combo_size_options(const rules::ItemView& item, const rules::ComboChoice& choice,
                                                const IncludedSize& included);

std::optional<ComboDetail> combo_detail(const ComboMenu& menu, std::string_view combo_id, const SellContext& context,
                                        std::string_view locale);
// Makes what combo_detail reads from the menu once per menu and item: the rule inputs and add-on
// groups of every item that a combo's choice can offer, and with them the menu's add-on look-up.
// The catalog refresh calls it on its own thread once the new menu is built, so that the first
// combo sheet the till opens finds them made. Thread-safe; the answers of combo_detail are the
// same with or without it. Leaves between two items once `stop` is asked.
void prepare_combo_details(const ComboMenu& menu, const std::stop_token& stop = {});
std::optional<ComboDraft> combo_new_draft(const ComboMenu& menu, std::string_view combo_id);
std::optional<ComboDraft> combo_one_tap_draft(const ComboMenu& menu, std::string_view combo_id,
                                              const SellContext& context, std::string_view locale);
Result<ComboQuoteView> combo_quote(const ComboMenu& menu, std::string_view combo_id,
                                   std::span<const ComboPickInput> picks, std::int64_t quantity,
                                   std::string_view locale);

// The text of a violation for a combo: names from its slots and the menu's items.
std::string combo_violation_text(const rules::ComboViolation& violation, const menu::ComboDef& definition,
                                 std::span<const menu::MenuItemView> items, std::string_view locale);

}  // namespace velto::combos
