/*
 * Turns catalog texts into the labels and messages of combos. combo_text and combo_pick_count_text
 * look a text up and hand it to fill_placeholders; the label and violation functions choose the
 * key and the values. violation_code and violation_text group the violation kinds the same way, so
 * that a quote's code and its text agree, and a new kind needs a case in both.
 */
#include "core/combos/combo_texts.h"

#include <array>

#include "core/text/catalog.h"

namespace velto::combos {

// A value put in is not searched again for its own placeholder, but later pairs do search it, so
// the order of the pairs matters.
std::string fill_placeholders(std::string text, std::span<const std::pair<std::string_view, std::string>> values) {
  for (const auto& [placeholder, value] : values) {
    // An empty placeholder would match again and again without moving from forward, and the loop
    // below would not end.
    if (placeholder.empty()) continue;
    std::string out;
    std::size_t from = 0;
    // For "a{x}b{x}" with 7 for {x}, the match at 1 gives "a7" and moves from to 4; the match at 5
    // gives "a7b7" and moves it to 8, the end, where the last append adds nothing.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
      out.append(text, from, at - from);
      out += value;
      from = at + placeholder.size();
    }
    out.append(text, from);
    text = std::move(out);
  }
  return text;
}

std::string combo_text(std::string_view locale, std::string_view key,
                       std::span<const std::pair<std::string_view, std::string>> values) {
  return fill_placeholders(text::catalog_lookup(locale, key), values);
}

std::string combo_pick_count_text(std::string_view locale, std::string_view key, std::int64_t count) {
  const std::array<std::pair<std::string_view, std::string>, 1> values{{{"{count}", std::to_string(count)}}};
  return fill_placeholders(text::catalog_lookup_plural(locale, key, count), values);
}

std::string slot_label(std::string_view locale, std::int64_t min, std::int64_t max) {
  // Tested before min == max, so a slot of 0 to 0 is still labelled optional.
  if (min == 0) {
    return text::catalog_lookup(locale, "combo.pick_optional") + std::string(kOptionalLabelJoiner) +
           combo_pick_count_text(locale, "combo.pick_up_to", max);
  }
  if (min == max) return combo_pick_count_text(locale, "combo.pick_n", min);
  const std::array<std::pair<std::string_view, std::string>, 2> values{
      {{"{min}", std::to_string(min)}, {"{max}", std::to_string(max)}}};
  return combo_text(locale, "combo.pick_range", values);
}

std::string_view violation_code(rules::ComboViolationKind kind) {
  using K = rules::ComboViolationKind;
  switch (kind) {
    case K::unknown_slot:
    case K::not_a_choice: return kChoiceNotAllowed;
    case K::too_few:
    case K::bad_quantity: return kSlotTooFew;
    case K::too_many: return kSlotTooMany;
    case K::item_unavailable:
    case K::out_of_range: return kItemUnavailable;
  }
  return kChoiceNotAllowed;
}

std::string violation_text(std::string_view locale, const rules::ComboViolation& violation, std::string_view slot_name,
                           std::string_view item_name) {
  using K = rules::ComboViolationKind;
  switch (violation.kind) {
    case K::unknown_slot:
    case K::not_a_choice: return combo_text(locale, "combo.choice_not_allowed");
    case K::too_few:
    case K::bad_quantity: {
      // bad_quantity asks for 1 whatever its limit holds, while too_few shows the limit it
      // carries. The slot name is filled in after the number, so a "{min}" inside a name stays as
      // written.
      const std::int64_t min = violation.kind == K::bad_quantity ? 1 : violation.limit;
      const std::array<std::pair<std::string_view, std::string>, 2> values{
          {{"{min}", std::to_string(min)}, {"{slot}", std::string(slot_name)}}};
      return combo_text(locale, "combo.slot_too_few", values);
    }
    case K::too_many: {
      const std::array<std::pair<std::string_view, std::string>, 2> values{
          {{"{max}", std::to_string(violation.limit)}, {"{slot}", std::string(slot_name)}}};
      return combo_text(locale, "combo.slot_too_many", values);
    }
    case K::item_unavailable:
    case K::out_of_range: {
      const std::array<std::pair<std::string_view, std::string>, 1> values{{{"{item}", std::string(item_name)}}};
      return combo_text(locale, "combo.item_unavailable", values);
    }
  }
  return combo_text(locale, "combo.choice_not_allowed");
}

std::string pick_choice_required_text(std::string_view locale, std::string_view group_label,
                                      std::string_view item_name) {
  const std::array<std::pair<std::string_view, std::string>, 2> values{
      {{"{group}", std::string(group_label)}, {"{item}", std::string(item_name)}}};
  return combo_text(locale, "combo.pick_choice_required", values);
}

std::string group_need_label(std::string_view locale, std::string_view group_name,
                             std::optional<std::string_view> addon_type) {
  if (!addon_type || *addon_type != group_name) return std::string(group_name);
  const std::string key = "order.addon_" + std::string(*addon_type);
  std::string text = text::catalog_lookup(locale, key);
  // A result equal to the key means the catalog has no such text: a group "sauce" of type "sauce"
  // gets "order.addon_sauce" back and takes the general label.
  if (text == key) return text::catalog_lookup(locale, "order.addon_other");
  return text;
}

}  // namespace velto::combos
