// The texts of the combo and meal code: text-catalog keys ("combo.*", "meal.*", "order.addon_*")
// looked up in the caller's language, with named placeholders in braces replaced here, and the
// machine codes a combo quote carries.
//
// Placeholders are replaced in the order listed for each key, every occurrence of each; numbers
// are written in decimal with "-" when negative; a slot or item that can not be found gives an
// empty name. Fixed joiners: " · " between the halves of an optional slot's label, " + " between
// slot names. Pure apart from the text catalog's look-up; nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "rules/combo.h"

namespace velto::combos {

inline constexpr std::string_view kChoiceNotAllowed = "COMBO_CHOICE_NOT_ALLOWED";
inline constexpr std::string_view kSlotTooFew = "COMBO_SLOT_TOO_FEW";
inline constexpr std::string_view kSlotTooMany = "COMBO_SLOT_TOO_MANY";
inline constexpr std::string_view kItemUnavailable = "COMBO_ITEM_UNAVAILABLE";
inline constexpr std::string_view kPickChoiceRequired = "COMBO_PICK_CHOICE_REQUIRED";

// The joiner of an optional slot's label and of the slot names of a meal offer.
inline constexpr std::string_view kOptionalLabelJoiner = " \u00b7 ";
inline constexpr std::string_view kSlotNameJoiner = " + ";

// `text` with every occurrence of each placeholder replaced, pair by pair in order.
std::string fill_placeholders(std::string text, std::span<const std::pair<std::string_view, std::string>> values);

// The text of `key`, placeholders filled.
std::string combo_text(std::string_view locale, std::string_view key,
                       std::span<const std::pair<std::string_view, std::string>> values = {});

// The plural text of `key` for `count`, "{count}" replaced by it.
std::string combo_pick_count_text(std::string_view locale, std::string_view key, std::int64_t count);

// The label of a slot: the optional text, " · " and "pick up to {max}" for min 0; "pick {min}"
// for min == max; else "combo.pick_range" with {min} and {max}.
std::string slot_label(std::string_view locale, std::int64_t min, std::int64_t max);

// The quote's machine code of a violation: unknown_slot and not_a_choice "COMBO_CHOICE_NOT_ALLOWED",
// too_few and bad_quantity "COMBO_SLOT_TOO_FEW", too_many "COMBO_SLOT_TOO_MANY", item_unavailable
// and out_of_range "COMBO_ITEM_UNAVAILABLE".
std::string_view violation_code(rules::ComboViolationKind kind);

// The text of a violation, given the name of the slot and of the item it names (empty when not
// found): "combo.choice_not_allowed"; "combo.slot_too_few" with {min} (1 for a zero quantity) and
// {slot}; "combo.slot_too_many" with {max} and {slot}; "combo.item_unavailable" with {item}.
std::string violation_text(std::string_view locale, const rules::ComboViolation& violation, std::string_view slot_name,
                           std::string_view item_name);

// "combo.pick_choice_required" with {group} and {item}.
std::string pick_choice_required_text(std::string_view locale, std::string_view group_label,
                                      std::string_view item_name);

// The label of a modifier group in a pick's need: its name; when its add-on type is set and
// equals the name, the text of "order.addon_<type>", else (no text of its own) "order.addon_other".
std::string group_need_label(std::string_view locale, std::string_view group_name,
                             std::optional<std::string_view> addon_type);

}  // namespace velto::combos
