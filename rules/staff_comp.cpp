/*
 * Decides whether a staff drink may come from the daily pool, and splits a drink's price into a
 * covered and an uncovered part. The pool verdict settles the refusal before it builds the tally,
 * because the new drink is counted only if nothing refused it. The cover takes two steps:
 * staff_comp_inputs filters the catalog item and narrows its prices to 32 bits, then
 * staff_comp_total works from that input alone. Sums and products are formed in 64 bits and cut to
 * 32 afterwards.
 */
#include "rules/staff_comp.h"

#include <algorithm>
#include <limits>

#include "rules/text.h"

namespace velto::rules {

namespace {

using i64 = std::int64_t;

constexpr i64 kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr i64 kI32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t sat32(i64 v) { return static_cast<std::int32_t>(std::clamp(v, kI32Min, kI32Max)); }
i64 clamp0(i64 v) { return std::max<i64>(v, 0); }

// A clamped product of clamped values, saturating (both factors fit 32 bits, so 64 hold it).
std::int32_t worth(std::int32_t price, std::int32_t qty) { return sat32(clamp0(price) * clamp0(qty)); }

// A branch price that is present wins even at 0; a negative one counts as 0 and does not fall back
// to the list price.
i64 value_of(std::optional<std::int32_t> branch_price, std::int32_t price) {
  return clamp0(branch_price ? *branch_price : price);
}

std::optional<std::int32_t> sat32(std::optional<std::int64_t> v) {
  if (!v) return std::nullopt;
  return sat32(*v);
}

bool is_swap_group(const GroupView& g) {
  return g.effect == "swaps" || g.legacy_type == "coffee_type" || g.legacy_type == "milk_type";
}

}  // namespace

bool note_is_meaningful(std::string_view note) { return !trim_white_space(note).empty(); }

// With both inputs raised to 0 first, the differences fit 32 bits and at most one of remaining and
// over is above 0: 2 allowed and 7 used give 0 and 5.
StaffPoolDay new_allowance_tally(std::string_view business_date, std::int32_t allowance, std::int32_t used) {
  StaffPoolDay day;
  day.business_date = std::string(business_date);
  day.allowed = static_cast<std::int32_t>(clamp0(allowance));
  day.used = static_cast<std::int32_t>(clamp0(used));
  day.remaining = static_cast<std::int32_t>(clamp0(i64{day.allowed} - day.used));
  day.over = static_cast<std::int32_t>(clamp0(i64{day.used} - day.allowed));
  return day;
}

StaffDrinkDecision judge_staff_drink(const StaffPoolSettings& settings, std::string_view business_date,
                                     std::string_view item_id, std::string_view note, std::int32_t taken_today) {
  std::optional<StaffDrinkRefusal> refusal;
  if (!settings.enabled) {
    refusal = StaffDrinkRefusal::poolOff;
  } else if (settings.eligible_item_ids.empty()) {
    refusal = StaffDrinkRefusal::noEligibleItems;
  } else if (std::find(settings.eligible_item_ids.begin(), settings.eligible_item_ids.end(), item_id) ==
             settings.eligible_item_ids.end()) {
    refusal = StaffDrinkRefusal::itemNotEligible;
  } else if (!note_is_meaningful(note)) {
    refusal = StaffDrinkRefusal::noteRequired;
  }

  StaffDrinkDecision decision;
  const i64 taken = clamp0(taken_today);
  const std::int32_t used = refusal ? static_cast<std::int32_t>(taken) : sat32(taken + 1);
  decision.day = new_allowance_tally(business_date, settings.daily_allowance, used);
  decision.eligible = !refusal;
  decision.refusal = refusal;
  // Passing the allowance does not refuse the drink: with 2 allowed and 2 taken, used becomes 3
  // and eligible stays true.
  decision.over_allowance = !refusal && decision.day.used > decision.day.allowed;
  return decision;
}

StaffCompInput staff_comp_inputs(const ItemView& item, const StaffCompLine& line) {
  StaffCompInput in;
  // Only the presence of a label matters here: it brings in all priced sizes, inactive ones too.
  // Without it the list stays empty and staff_comp_total takes the unit price as the base.
  if (line.size_label) {
    for (const SizeView& s : item.sizes) {
      if (!s.price) continue;
      in.sizes.push_back({s.label, sat32(s.branch_price), sat32(*s.price), s.is_active});
    }
  }
  for (const GroupView& g : item.groups) {
    if (is_swap_group(g)) continue;
    // A positive min wins; otherwise a required group includes one pick and an optional group
    // none.
    const i64 included = g.min > 0 ? g.min : g.is_required ? 1 : 0;
    if (included == 0) continue;
    StaffGroupAllowance allowance;
    allowance.group_id = g.id;
    for (const GroupOption& o : g.options) {
      // An absent list keeps all options; a present but empty one drops them all, and the group
      // with them.
      if (g.included && std::find(g.included->begin(), g.included->end(), o.id) == g.included->end()) continue;
      allowance.options.push_back({o.id, sat32(o.branch_price), sat32(o.price), o.is_default, o.is_active});
    }
    if (allowance.options.empty()) continue;
    allowance.included = sat32(included);
    in.groups.push_back(std::move(allowance));
  }
  in.addons = line.addons;
  in.unit_price_minor = line.unit_price_minor;
  in.optionals_minor = line.optionals_minor;
  in.qty = line.qty;
  in.cover = line.cover;
  return in;
}

StaffCompCover staff_comp_total(const StaffCompInput& input) {
  StaffCompCover out;
  const i64 unit = clamp0(input.unit_price_minor);
  const i64 qty = clamp0(input.qty);

  // Sums of at most a few 32-bit values each, held in 64 bits and saturated once.
  i64 total = unit + clamp0(input.optionals_minor);
  // Cutting the sum at each step keeps it far from the 64-bit limit however many add-ons there
  // are.
  for (const StaffCompAddon& a : input.addons) total = std::min<i64>(total + worth(a.price_minor, a.qty), kI32Max);
  out.total_minor = sat32(total);

  std::optional<i64> cheapest;
  for (const StaffSizePrice& s : input.sizes) {
    if (s.is_active && (!cheapest || value_of(s.branch_price, s.price) < *cheapest)) cheapest = value_of(s.branch_price, s.price);
  }
  out.base_size_minor = sat32(cheapest ? *cheapest : unit);

  // Rows follow the order of input.addons, so index i below names the same add-on in both lists.
  // They exist even when cover is off.
  out.addons.reserve(input.addons.size());
  for (const StaffCompAddon& a : input.addons) out.addons.push_back({a.addon_item_id, 0, a.qty});
  std::vector<bool> claimed(input.addons.size(), false);

  i64 groups_covered = 0;
  if (input.cover) {
    // The lower price counts: a 450 drink whose cheapest size is 350 gets 350, a 300 drink gets
    // 300.
    out.base_cover_minor = static_cast<std::int32_t>(std::min<i64>(unit, out.base_size_minor));
    for (const StaffGroupAllowance& g : input.groups) {
      if (g.included <= 0) continue;
      i64 pick = 0;
      // An active default sets the worth of a pick even if another option is cheaper. Without one
      // the cheapest active option does, and with no active option the cap is 0.
      auto deflt = std::find_if(g.options.begin(), g.options.end(),
                                [](const StaffOptionPrice& o) { return o.is_active && o.is_default; });
      if (deflt != g.options.end()) {
        pick = value_of(deflt->branch_price, deflt->price);
      } else {
        std::optional<i64> lowest;
        for (const StaffOptionPrice& o : g.options) {
          if (o.is_active && (!lowest || value_of(o.branch_price, o.price) < *lowest)) lowest = value_of(o.branch_price, o.price);
        }
        pick = lowest.value_or(0);
      }
      const std::int32_t cap = sat32(i64{g.included} * pick);
      i64 left = cap;
      i64 chosen = 0;
      for (std::size_t i = 0; i < input.addons.size(); ++i) {
        if (claimed[i]) continue;
        const StaffCompAddon& a = input.addons[i];
        const bool offered = std::any_of(g.options.begin(), g.options.end(),
                                         [&](const StaffOptionPrice& o) { return o.option_id == a.addon_item_id; });
        if (!offered) continue;
        claimed[i] = true;  // the first group that offers an add-on claims it, spent cap or not
        const i64 w = worth(a.price_minor, a.qty);
        // Add-ons draw on the cap in cart order, and left cannot drop below 0.
        const i64 c = std::min(left, w);
        out.addons[i].covered_minor = sat32(i64{out.addons[i].covered_minor} + c);
        left -= c;
        chosen = std::min<i64>(chosen + w, kI32Max);
      }
      const std::int32_t covered = static_cast<std::int32_t>(cap - left);
      out.groups.push_back({g.group_id, cap, static_cast<std::int32_t>(chosen), covered});
      groups_covered = std::min<i64>(groups_covered + covered, kI32Max);
    }
  }

  // The total may have been cut at the 32-bit maximum while the two covers add up to more; this
  // limit keeps uncovered_minor from going negative.
  out.covered_minor = static_cast<std::int32_t>(std::min<i64>(out.total_minor, out.base_cover_minor + groups_covered));
  out.uncovered_minor = out.total_minor - out.covered_minor;
  out.covered_total_minor = sat32(i64{out.covered_minor} * qty);
  out.uncovered_total_minor = sat32(i64{out.uncovered_minor} * qty);
  return out;
}

}  // namespace velto::rules
