/*
 * Turns stored cart lines and deal applications into the engine's inputs, and the engine's answers
 * back into stored or displayed rows. Lines are joined to engine results by position, and to
 * stored applications by key, so both must describe the same cart state. After a cart change,
 * recheck_deal_applications decides which applications survive; deal_cut_map then sums their
 * discounts per key, and apply_deal_cuts writes the sums onto the lines. Many values here are
 * views into the caller's vectors, which must stay alive and unmoved while the views are in use.
 */
#include "core/cart/deal_rows.h"

#include <algorithm>

#include "base/wide_int.h"
#include "core/combos/combo_texts.h"
#include "core/menu/shared_menu.h"

namespace velto::cart {

std::vector<CartDealLine> deal_lines_of(std::span<const StoredLine> lines, std::span<const std::string> keys) {
  std::vector<CartDealLine> out;
  out.reserve(lines.size());
  // Stops at the shorter of the two lists, so a line without a key yields no deal line. The index
  // becomes the position by which engine results find their way back.
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    const StoredLine& line = lines[i];
    out.push_back({.key = keys[i],
                   .item_id = line.item_id,
                   .size_label = line.size_label ? std::optional<std::string_view>(*line.size_label) : std::nullopt,
                   .position = i,
                   .unit_price_minor = line.unit_price_minor,
                   .qty = line.qty,
                   .plain = !line.staff_drink && !line.combo});
  }
  return out;
}

std::map<std::string, std::int64_t> units_taken_by_deals(std::span<const StoredApp> apps) {
  // Summed in 128 bits and clamped once at the end, so a large intermediate sum neither wraps nor
  // loses units early.
  std::map<std::string, i128> sums;
  for (const StoredApp& app : apps) {
    for (const StoredAppLine& line : app.lines) sums[line.key] += line.units;
  }
  std::map<std::string, std::int64_t> out;
  // The sums are already in key order, so each entry belongs at the end and the hint spares a
  // search.
  for (const auto& [key, units] : sums) out.emplace_hint(out.end(), key, saturate_i64(units));
  return out;
}

std::vector<rules::DealInputLine> deal_input_lines(std::span<const CartDealLine> lines, const menu::SharedMenu& menu,
                                                   const std::map<std::string, std::int64_t>& taken) {
  std::vector<rules::DealInputLine> out;
  out.reserve(lines.size());
  for (const CartDealLine& line : lines) {
    if (!line.plain) continue;
    // The subtraction runs in 128 bits and may go below zero when the applications claim more than
    // the line now has; such a line is left out below. A line of 3 with 2 taken offers 1; with 3
    // taken it is not offered.
    i128 left = line.qty;
    if (!taken.empty()) {
      if (const auto it = taken.find(std::string(line.key)); it != taken.end()) left -= it->second;
    }
    if (left <= 0) continue;
    // An item missing from the menu does not remove the line: it is still offered, only without a
    // category.
    const menu::MenuItemView* item = menu::find_menu_item(menu, line.item_id);
    out.push_back({.item_id = std::string(line.item_id),
                   .category_id = item ? item->category_id : std::nullopt,
                   .size_label = line.size_label ? std::optional<std::string>(*line.size_label) : std::nullopt,
                   .line = line.position,
                   .unit_price_minor = line.unit_price_minor,
                   .units = saturate_i64(left)});
  }
  return out;
}

rules::DealContext deal_context_for(const combos::SellContext& sell, std::span<const StoredApp> apps) {
  rules::DealContext out{.date = sell.today, .time = sell.now, .branch_id = sell.branch_id};
  out.applied.reserve(apps.size());
  for (const StoredApp& app : apps) out.applied.push_back({app.deal_id, app.times});
  return out;
}

std::vector<StoredAppLine> stored_app_lines(const rules::DealApplication& evaluation,
                                            std::span<const CartDealLine> lines) {
  std::vector<StoredAppLine> out;
  out.reserve(evaluation.lines.size());
  for (const rules::DealApplicationLine& used : evaluation.lines) {
    const auto it = std::ranges::find(lines, used.line, &CartDealLine::position);
    // The skip here must match the one in same_app_lines, or the recheck would misjudge whether
    // the stored lines are still right.
    if (it == lines.end()) continue;
    out.push_back({std::string(it->key), used.units, used.discount_minor});
  }
  return out;
}

namespace {

// Whether stored_app_lines(evaluation, lines) would give exactly `stored`.
bool same_app_lines(const rules::DealApplication& evaluation, std::span<const CartDealLine> lines,
                    std::span<const StoredAppLine> stored) {
  // Counts the stored lines matched so far. Comparing in place spares building a vector of strings
  // just to throw it away when nothing changed.
  std::size_t k = 0;
  for (const rules::DealApplicationLine& used : evaluation.lines) {
    const auto it = std::ranges::find(lines, used.line, &CartDealLine::position);
    if (it == lines.end()) continue;
    // The evaluation has more lines than were stored; the final return catches the opposite case,
    // stored lines left over.
    if (k == stored.size()) return false;
    const StoredAppLine& s = stored[k++];
    if (s.key != it->key || s.units != used.units || s.discount != used.discount_minor) return false;
  }
  return k == stored.size();
}

}  // namespace

// The pointer leads into menu.deals and holds only as long as that vector is neither changed nor
// destroyed.
const rules::DealView* find_deal(const menu::SharedMenu& menu, std::string_view deal_id) {
  const auto it = std::ranges::find(menu.deals, deal_id, &rules::DealView::id);
  return it == menu.deals.end() ? nullptr : &*it;
}

DealRecheck recheck_deal_applications(std::span<const StoredApp> apps, std::span<const CartDealLine> lines,
                                      const menu::SharedMenu& menu, const combos::SellContext& sell) {
  DealRecheck out;
  const bool on_sale = sell.sell.pos && !menu.deals.empty();
  if (!on_sale) {
    for (const StoredApp& app : apps) out.dropped_names.push_back(app.name);
    // With no applications there is nothing to drop, so the answer is unchanged. Otherwise it
    // stays false with `kept` empty, and kept_of gives an empty list.
    out.unchanged = apps.empty();
    return out;
  }
  // The engine's inputs are built once with every unit of each plain line an application names
  // (the engine reads only the lines of the selection it evaluates); each kept application then
  // takes its units off (a line left with none offers none, as the engine reads it). Lines are
  // looked up among the named ones only.
  std::vector<std::string_view> named_keys;
  for (const StoredApp& app : apps) {
    for (const StoredAppLine& l : app.lines) named_keys.emplace_back(l.key);
  }
  // Sorted for the binary search below; a key named by several applications may stand here more
  // than once without harm.
  std::ranges::sort(named_keys);
  std::vector<CartDealLine> named;
  for (const CartDealLine& line : lines) {
    if (std::ranges::binary_search(named_keys, line.key)) named.push_back(line);
  }
  std::vector<rules::DealInputLine> inputs = deal_input_lines(named, menu, {});
  // Runs parallel to `inputs`, index by index, and holds the exact remainder, while the units in
  // `inputs` are its clamped copy. Neither vector may be reordered or shortened from here on.
  std::vector<i128> left;
  left.reserve(inputs.size());
  for (const rules::DealInputLine& in : inputs) left.push_back(in.units);
  const auto take_units = [&](const CartDealLine& line, std::int64_t units) {
    const auto it = std::ranges::find(inputs, line.position, &rules::DealInputLine::line);
    // A line with no units at all or one that is not plain never got an input, so there is nothing
    // to take off.
    if (it == inputs.end()) return;
    i128& rest = left[static_cast<std::size_t>(it - inputs.begin())];
    rest -= units;
    it->units = saturate_i64(rest);
  };
  // Starts with no applied deals and grows only as applications are kept, so each one is judged as
  // if the dropped ones before it had never been there.
  rules::DealContext context = deal_context_for(sell, {});
  // While every application so far is kept exactly as given, nothing is copied into `kept`.
  out.unchanged = true;
  // On the first difference this copies the i applications accepted so far into `kept`; later
  // calls do nothing. It must run before anything is pushed to `kept`, because assign replaces the
  // contents. With A, B, C and B dropped, it stores A, and C is then pushed after it.
  const auto changed_from = [&](std::size_t i) {
    if (!out.unchanged) return;
    out.unchanged = false;
    out.kept.assign(apps.begin(), apps.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const StoredApp& app = apps[i];
    const auto evaluation = [&]() -> std::optional<rules::DealApplication> {
      const rules::DealView* deal = find_deal(menu, app.deal_id);
      if (!deal) return std::nullopt;
      std::vector<rules::LineUnits> selection;
      selection.reserve(app.lines.size());
      for (const StoredAppLine& used : app.lines) {
        // Searching the named lines loses nothing, since every key of every application was
        // collected above. The plain check is still needed, as a named line may have become a
        // staff drink or combo.
        const auto it = std::ranges::find_if(named, [&](const CartDealLine& l) { return l.plain && l.key == used.key; });
        if (it == named.end()) return std::nullopt;
        selection.push_back({it->position, used.units});
      }
      auto evaluated = rules::evaluate_deal(*deal, inputs, selection, context);
      // Times and discount must both match exactly. An application stored with 400 is dropped when
      // the engine now gives 500, even though the customer would gain.
      if (!evaluated || evaluated->times != app.times || evaluated->discount_minor != app.discount) {
        return std::nullopt;
      }
      return std::move(*evaluated);
    }();
    if (!evaluation) {
      changed_from(i);
      out.dropped_names.push_back(app.name);
      continue;
    }
    // Once something has changed, even an application that still matches must be pushed, because
    // `kept` is now the full answer.
    if (!out.unchanged || !same_app_lines(*evaluation, named, app.lines)) {
      changed_from(i);
      out.kept.push_back(StoredApp{.id = app.id,
                                   .deal_id = app.deal_id,
                                   .name = app.name,
                                   .times = app.times,
                                   .discount = app.discount,
                                   .lines = stored_app_lines(*evaluation, named)});
    }
    // The units of the kept lines (by key, as stored) come off.
    for (const rules::DealApplicationLine& used : evaluation->lines) {
      const auto at = std::ranges::find(named, used.line, &CartDealLine::position);
      if (at == named.end()) continue;
      const std::string_view key = at->key;
      // Units come off every plain line with this key, not only the one evaluated, just as
      // deal_input_lines subtracts by key. Lines sharing a key would otherwise offer units that
      // are already used.
      for (const CartDealLine& line : named) {
        if (line.plain && line.key == key) take_units(line, used.units);
      }
    }
    context.applied.push_back({app.deal_id, app.times});
  }
  return out;
}

DealCuts deal_cut_map(std::span<const StoredApp> apps) {
  // The pair holds the running sum and the latest name. An application adding 150 and a later one
  // adding 50 on the same key give 200 under the later name, and even a discount of 0 sets the
  // name.
  std::map<std::string_view, std::pair<i128, std::string_view>, std::less<>> sums;
  for (const StoredApp& app : apps) {
    for (const StoredAppLine& line : app.lines) {
      auto& entry = sums[line.key];
      entry.first += line.discount;
      entry.second = app.name;
    }
  }
  DealCuts out;
  for (const auto& [key, entry] : sums) out.emplace_hint(out.end(), key, DealCut{saturate_i64(entry.first), entry.second});
  return out;
}

namespace {

// A line's cut and deal name from the map: 0 and none for a key not in it.
struct LineCut {
  std::int64_t discount = 0;
  std::optional<std::string_view> name;
};

LineCut line_cut(const DealCuts& cuts, std::string_view key) {
  const auto it = cuts.find(key);
  if (it == cuts.end()) return {};
  return {it->second.discount, it->second.name};
}

bool cut_differs(const StoredLine& line, const LineCut& cut) {
  // Two missing names are equal, but a missing name differs from an empty one. A changed name
  // alone counts as a difference, even when the amount is the same.
  const bool same_name = line.deal_name ? cut.name && *line.deal_name == *cut.name : !cut.name;
  return line.deal_cut != cut.discount || !same_name;
}

}  // namespace

bool deal_cuts_change(std::span<const StoredLine> lines, std::span<const std::string> keys, const DealCuts& cuts) {
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    if (cut_differs(lines[i], line_cut(cuts, keys[i]))) return true;
  }
  return false;
}

// Unlike deal_cuts_change, this goes on past the first difference, since every line has to be set.
// A second run with the same cuts returns false.
bool apply_deal_cuts(std::span<StoredLine> lines, std::span<const std::string> keys, const DealCuts& cuts) {
  bool changed = false;
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    StoredLine& line = lines[i];
    const LineCut cut = line_cut(cuts, keys[i]);
    if (cut_differs(line, cut)) {
      line.deal_cut = cut.discount;
      // Copies the name into the line, which therefore does not depend on the applications the map
      // views.
      line.deal_name = cut.name ? std::optional<std::string>(*cut.name) : std::nullopt;
      changed = true;
    }
  }
  return changed;
}

std::vector<DealSuggestion> deal_suggestion_rows(std::span<const rules::DealProposal> proposals,
                                                 std::span<const CartDealLine> lines, const menu::SharedMenu& menu,
                                                 std::string_view locale) {
  std::vector<DealSuggestion> out;
  for (const rules::DealProposal& proposal : proposals) {
    const rules::DealView* deal = find_deal(menu, proposal.deal_id);
    if (!deal) continue;
    DealSuggestion row{.deal_id = proposal.deal_id,
                       .name = deal->name,
                       .times = proposal.times,
                       .times_label = combos::combo_pick_count_text(locale, "deal.applies_times", proposal.times),
                       .discount_minor = proposal.discount_minor};
    for (const rules::LineUnits& used : proposal.selection) {
      const auto it = std::ranges::find(lines, used.line, &CartDealLine::position);
      // A position without a cart line is left out of the keys, but the suggestion itself still
      // gets its row.
      if (it != lines.end()) row.line_keys.emplace_back(it->key);
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<AppliedDealView> applied_deal_views_of(std::span<const StoredApp> apps) {
  std::vector<AppliedDealView> out;
  out.reserve(apps.size());
  for (const StoredApp& app : apps) {
    AppliedDealView row{app.id, app.deal_id, app.name, app.times, app.discount, {}};
    // Keys are copied as stored, without checking that the cart still has such lines.
    for (const StoredAppLine& line : app.lines) row.line_keys.push_back(line.key);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace velto::cart
