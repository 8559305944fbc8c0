// Staff drink rules: whether a staff member may take an item from the branch's daily pool
// (`judge_staff_drink`, with the day's tally), and how much of one drink the staff benefit covers
// (`staff_comp_inputs`, `staff_comp_total`).
//
// Counts and amounts are signed 32-bit. Negative inputs count as 0; every product and every sum
// saturates at 2,147,483,647, so the cover is total and never exceeds the drink's price. The
// business date and the count of drinks already taken are the caller's. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/catalog.h"

namespace velto::rules {

// The pool settings as the rule reads them.
struct StaffPoolSettings {
  bool enabled = false;
  std::int32_t daily_allowance = 0;  // drinks per staff member per business day
  std::vector<std::string> eligible_item_ids;
};

struct StaffPoolDay {
  std::string business_date;  // "%Y-%m-%d"
  std::int32_t allowed = 0;
  std::int32_t used = 0;
  std::int32_t remaining = 0;
  std::int32_t over = 0;

  bool operator==(const StaffPoolDay&) const = default;
};

enum class StaffDrinkRefusal : std::uint8_t { poolOff, noEligibleItems, itemNotEligible, noteRequired };

struct StaffDrinkDecision {
  bool eligible = false;
  std::optional<StaffDrinkRefusal> refusal;  // present exactly when not eligible
  bool over_allowance = false;               // eligible, but past the day's allowance
  StaffPoolDay day;                          // `used` counts this drink when eligible

  bool operator==(const StaffDrinkDecision&) const = default;
};

struct StaffCompAddon {
  std::string addon_item_id;
  std::int32_t price_minor = 0;
  std::int32_t qty = 0;
};

// One cart line as the cart hands it over.
struct StaffCompLine {
  std::vector<StaffCompAddon> addons;
  std::optional<std::string> size_label;
  std::int32_t unit_price_minor = 0;
  std::int32_t optionals_minor = 0;  // sum of the line's optional prices
  std::int32_t qty = 0;
  bool cover = true;  // false: nothing is covered
};

struct StaffSizePrice {
  std::string label;
  std::optional<std::int32_t> branch_price;
  std::int32_t price = 0;
  bool is_active = false;

  bool operator==(const StaffSizePrice&) const = default;
};

struct StaffOptionPrice {
  std::string option_id;
  std::optional<std::int32_t> branch_price;
  std::int32_t price = 0;
  bool is_default = false;
  bool is_active = false;

  bool operator==(const StaffOptionPrice&) const = default;
};

// One modifier group's allowance: `included` picks of it are covered.
struct StaffGroupAllowance {
  std::string group_id;
  std::vector<StaffOptionPrice> options;
  std::int32_t included = 0;

  bool operator==(const StaffGroupAllowance&) const = default;
};

struct StaffCompInput {
  std::vector<StaffSizePrice> sizes;
  std::vector<StaffGroupAllowance> groups;
  std::vector<StaffCompAddon> addons;
  std::int32_t unit_price_minor = 0;
  std::int32_t optionals_minor = 0;
  std::int32_t qty = 0;
  bool cover = true;
};

struct StaffCompGroup {
  std::string group_id;
  std::int32_t cap_minor = 0;
  std::int32_t chosen_minor = 0;
  std::int32_t covered_minor = 0;

  bool operator==(const StaffCompGroup&) const = default;
};

struct StaffCompAddonCover {
  std::string addon_item_id;
  std::int32_t covered_minor = 0;
  std::int32_t qty = 0;

  bool operator==(const StaffCompAddonCover&) const = default;
};

// Per unit unless named a total.
struct StaffCompCover {
  std::vector<StaffCompGroup> groups;
  std::vector<StaffCompAddonCover> addons;
  std::int32_t total_minor = 0;
  std::int32_t base_size_minor = 0;
  std::int32_t base_cover_minor = 0;
  std::int32_t covered_minor = 0;
  std::int32_t uncovered_minor = 0;
  std::int32_t covered_total_minor = 0;
  std::int32_t uncovered_total_minor = 0;

  bool operator==(const StaffCompCover&) const = default;
};

// True when the text holds a character that is not Unicode white space.
bool note_is_meaningful(std::string_view note);

StaffPoolDay new_allowance_tally(std::string_view business_date, std::int32_t allowance, std::int32_t used);

// Refusals in this order: pool off, no eligible item, item not eligible, blank note.
StaffDrinkDecision judge_staff_drink(const StaffPoolSettings& settings, std::string_view business_date,
                                     std::string_view item_id, std::string_view note, std::int32_t taken_today);

// The cover rule's input from the item's sizes and groups and the cart line. Swap groups, groups
// that include no pick and groups that keep no option are left out.
StaffCompInput staff_comp_inputs(const ItemView& item, const StaffCompLine& line);

StaffCompCover staff_comp_total(const StaffCompInput& input);

}  // namespace velto::rules
