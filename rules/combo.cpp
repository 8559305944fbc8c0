/*
 * Checks a combo's picks against its slots and turns accepted picks into priced lines.
 * validate_combo first resolves the slot and choice of each pick and records a sort key, then
 * compares unit counts with the slot limits; pricing relies on those checks having passed. A pass
 * over the sorted keys builds the lines and a parallel list of weights, split_pro_rata turns the
 * weights into shares of the bundle price, and a last pass multiplies out the totals. Money
 * products are formed in 128 bits and narrowed only after a range check.
 */
#include "rules/combo.h"

#include "rules/text.h"

#include <algorithm>

#include "rules/money.h"
#include "rules/orderings.h"
#include "rules/wide_math.h"

namespace velto::rules {

namespace {

using detail::i128;

// Linear search, so a repeated slot id resolves to its first slot. `position` is written only on a
// match; validate_combo uses it as a sort key and to index the slot again when pricing.
const ComboSlot* find_slot(const ComboModel& combo, std::string_view id, std::size_t* position = nullptr) {
  for (std::size_t i = 0; i < combo.slots.size(); ++i) {
    if (combo.slots[i].id == id) {
      if (position != nullptr) *position = i;
      return &combo.slots[i];
    }
  }
  return nullptr;
}

// Leaves addon_id, limit and count at their defaults; callers that have those figures set them
// afterwards.
ComboViolation violation(ComboViolationKind kind, std::string slot_id = {}, std::string item_id = {}) {
  ComboViolation v;
  v.kind = kind;
  v.slot_id = std::move(slot_id);
  v.item_id = std::move(item_id);
  return v;
}

std::unexpected<ComboViolation> fail_with(ComboViolation v) { return std::unexpected(std::move(v)); }

}  // namespace

const ComboChoice* find_slot_choice(const ComboSlot& slot, std::string_view item_id,
                                    std::optional<std::string_view> category_id) {
  // Two passes, so a choice naming the item wins even when a category choice stands before it.
  // With choices {category "cat", item "a"}, item "a" of "cat" gets the second one.
  for (const ComboChoice& c : slot.choices) {
    if (c.menu_item_id && *c.menu_item_id == item_id) return &c;
  }
  if (category_id) {
    for (const ComboChoice& c : slot.choices) {
      // A choice that names some other item is skipped here even if it also carries the matching
      // category.
      if (!c.menu_item_id && c.category_id && *c.category_id == *category_id) return &c;
    }
  }
  return nullptr;
}

std::optional<std::string> default_size_label(const ItemView& item, const ComboChoice& choice) {
  // Returned without checking that the item has such a size; the caller's price lookup decides
  // that.
  if (choice.included_size_label) return choice.included_size_label;
  const SizeView* best = nullptr;
  std::int64_t best_price = 0;
  for (const SizeView& s : item.sizes) {
    if (!s.is_active) continue;
    const std::optional<std::int64_t> price = s.branch_price ? s.branch_price : s.price;
    if (!price) continue;
    // Strictly less keeps the first of equal prices: an M with branch price 450 stays ahead of a
    // later L at 450.
    if (best == nullptr || *price < best_price) {
      best = &s;
      best_price = *price;
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->label;
}

bool combo_slots_fixed(const ComboModel& combo) {
  // all_of is true for an empty range, so a combo without slots has to be turned away first.
  if (combo.slots.empty()) return false;
  return std::all_of(combo.slots.begin(), combo.slots.end(), [](const ComboSlot& s) {
    return s.min == s.max && s.choices.size() == 1 && s.choices.front().menu_item_id.has_value();
  });
}

std::expected<ComboPricing, ComboViolation> validate_combo(const ComboModel& combo, std::span<const ComboPick> picks,
                                                           std::int64_t combo_qty) {
  // Checks.
  std::vector<PickOrderKey> keys;
  keys.reserve(picks.size());
  if (!picks.empty()) {
    for (std::size_t i = 0; i < picks.size(); ++i) {
      const ComboPick& p = picks[i];
      std::size_t position = 0;
      const ComboSlot* slot = find_slot(combo, p.slot_id, &position);
      if (slot == nullptr) return fail_with(violation(ComboViolationKind::unknown_slot, p.slot_id));
      // Each pick needs at least one unit. Without this, a zero or negative quantity could offset
      // other picks in the slot count below and would give a weight of zero or less.
      if (p.quantity < 1) return fail_with(violation(ComboViolationKind::bad_quantity, slot->id));
      if (find_slot_choice(*slot, p.item.item->id, view_of(p.category_id)) == nullptr) {
        return fail_with(violation(ComboViolationKind::not_a_choice, slot->id, p.item.item->id));
      }
      // Sort key: slot sort, then slot position, then pick position. The two positions also lead
      // back to the slot and the pick in the pricing loop.
      keys.push_back({slot->sort, position, i});
    }
    for (const ComboSlot& slot : combo.slots) {
      // Summed in 128 bits, because quantities are bounded only by their type: two picks can
      // already exceed 64 bits and must still compare correctly with max.
      i128 count = 0;
      for (const ComboPick& p : picks) {
        if (p.slot_id == slot.id) count += p.quantity;
      }
      if (count < slot.min || count > slot.max) {
        ComboViolation v = violation(count < slot.min ? ComboViolationKind::too_few : ComboViolationKind::too_many, slot.id);
        v.limit = count < slot.min ? slot.min : slot.max;
        v.count = detail::saturate_i64(count);
        return fail_with(std::move(v));
      }
    }
  } else {
    for (const ComboSlot& slot : combo.slots) {
      // The same test as above with a count of zero; the violation's count stays at its default of
      // 0.
      if (slot.min > 0 || slot.max < 0) {
        ComboViolation v = violation(slot.min > 0 ? ComboViolationKind::too_few : ComboViolationKind::too_many, slot.id);
        v.limit = slot.min > 0 ? slot.min : slot.max;
        return fail_with(std::move(v));
      }
    }
  }

  // Pricing.
  const std::int64_t qty = std::max<std::int64_t>(combo_qty, 1);
  // Order affects money as well as display: the shares are rounded along this order, so another
  // order could move a minor unit between lines.
  std::stable_sort(keys.begin(), keys.end(), combo_pick_order);

  ComboPricing out;
  out.bundle_price_minor = combo.bundle_price_minor;
  out.combo_qty = qty;
  std::vector<std::int64_t> weights;
  std::vector<std::int64_t> included_prices;
  for (const PickOrderKey& key : keys) {
    const ComboPick& p = picks[key.pick_position];
    const ComboSlot& slot = combo.slots[key.slot_position];
    // Dereferenced without a test because the check loop made the same lookup with the same
    // arguments and found a choice.
    const ComboChoice& choice = *find_slot_choice(slot, p.item.item->id, view_of(p.category_id));
    const std::string& item_id = p.item.item->id;
    const auto unavailable = [&](std::optional<std::string> addon = std::nullopt) {
      ComboViolation v = violation(ComboViolationKind::item_unavailable, {}, item_id);
      v.addon_id = std::move(addon);
      return fail_with(std::move(v));
    };
    const auto too_large = [&] { return fail_with(violation(ComboViolationKind::out_of_range, {}, item_id)); };

    const std::optional<std::string> included = default_size_label(*p.item.item, choice);
    if (!included) return unavailable();
    // The included size's price is the weight and the base for the size surcharge, so picking a
    // bigger size raises the surcharge but leaves the split of the bundle alone.
    const std::optional<std::int64_t> included_price = cheapest_size_price(*p.item.item, *included);
    if (!included_price) return unavailable();
    const std::string chosen = p.selection.size_label ? *p.selection.size_label : *included;
    const std::optional<std::int64_t> unit_price = cheapest_size_price(*p.item.item, chosen);
    if (!unit_price) return unavailable();

    i128 size_surcharge = 0;
    // The surcharge list is consulted only for a size other than the included one. A listed figure
    // wins; otherwise the price difference counts, never below zero: L 750 over M 600 adds 150, L
    // 250 under M 300 adds 0.
    if (chosen != *included) {
      auto listed = std::find_if(choice.size_surcharges.begin(), choice.size_surcharges.end(),
                                 [&](const SizeSurcharge& s) { return s.size_label == chosen; });
      size_surcharge = listed != choice.size_surcharges.end()
                           ? listed->surcharge
                           : std::max<i128>(static_cast<i128>(*unit_price) - *included_price, 0);
    }

    ItemSelection sized = p.selection;
    // Set even when the pick named no size, so that add-ons and optional fields are resolved in
    // the size that is charged.
    sized.size_label = chosen;
    auto configured = resolve_configured_item(p.item, sized);
    if (!configured) return unavailable(configured.error().addon_id);

    const auto surcharge = detail::to_i64(size_surcharge + choice.surcharge);
    const auto extras =
        detail::to_i64(static_cast<i128>(configured->parts_total_minor) + configured->optionals_total_minor);
    const auto weight = detail::to_i64(static_cast<i128>(p.quantity) * *included_price);
    const auto units = detail::to_i64(static_cast<i128>(p.quantity) * qty);
    // Any figure outside 64 bits refuses the whole combo. The optionals are dereferenced only
    // below this line.
    if (!surcharge || !extras || !weight || !units) return too_large();

    ComboLine line;
    line.slot_id = slot.id;
    line.item_id = item_id;
    line.size_label = chosen;
    line.included_size_label = *included;
    // Moved from here on; the extras were read from it above and must stay ahead of this line.
    line.configured = std::move(*configured);
    line.pick_index = key.pick_position;
    line.qty = p.quantity;
    line.units = *units;
    line.unit_price_minor = *unit_price;
    line.surcharge_minor = *surcharge;
    line.extras_minor = *extras;
    out.lines.push_back(std::move(line));
    // Pushed together with the line, so weights, shares and lines share one index.
    weights.push_back(*weight);
  }

  const std::vector<std::int64_t> shares = split_pro_rata(combo.bundle_price_minor, weights);
  i128 upcharge = 0, a_la_carte = 0;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    ComboLine& line = out.lines[i];
    line.share_minor = shares[i];
    // A share covers all units of the pick in one combo, so it is multiplied by the combo quantity
    // alone. Surcharge and extras are per unit and take `units`: for two fries in three combos,
    // the share times 3 but the surcharge times 6.
    const auto share_total = detail::to_i64(static_cast<i128>(line.share_minor) * qty);
    const auto surcharge_total = detail::to_i64(static_cast<i128>(line.units) * line.surcharge_minor);
    const auto extras_total = detail::to_i64(static_cast<i128>(line.units) * line.extras_minor);
    if (!share_total || !surcharge_total || !extras_total || !detail::fits_i64(static_cast<i128>(*share_total) + *surcharge_total)) {
      return fail_with(violation(ComboViolationKind::out_of_range, {}, line.item_id));
    }
    line.share_total_minor = *share_total;
    line.surcharge_total_minor = *surcharge_total;
    // Extras are kept out of the line total and reported in extras_total_minor.
    line.line_total_minor = *share_total + *surcharge_total;
    line.extras_total_minor = *extras_total;
    upcharge += static_cast<i128>(line.qty) * (static_cast<i128>(line.surcharge_minor) + line.extras_minor);
    a_la_carte += static_cast<i128>(line.qty) * (static_cast<i128>(line.unit_price_minor) + line.extras_minor);
    // Checking after each line keeps both sums within 64 bits before the next addition, so the
    // 128-bit arithmetic itself cannot overflow.
    if (!detail::fits_i64(upcharge) || !detail::fits_i64(a_la_carte)) {
      return fail_with(violation(ComboViolationKind::out_of_range, {}, line.item_id));
    }
  }
  const auto compare = detail::to_i64(a_la_carte - upcharge);
  // With no lines both sums are zero and the difference fits, so back() is reached only when a
  // line exists.
  if (!compare) return fail_with(violation(ComboViolationKind::out_of_range, {}, out.lines.back().item_id));
  out.upcharge_minor = static_cast<std::int64_t>(upcharge);
  out.a_la_carte_minor = static_cast<std::int64_t>(a_la_carte);
  out.compare_minor = *compare;
  return out;
}

}  // namespace velto::rules
