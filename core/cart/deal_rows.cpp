#include "core/cart/deal_rows.h"

#include <algorithm>

#include "base/wide_int.h"
#include "core/combos/combo_texts.h"
#include "core/recipe/rule_inputs.h"

namespace velto::cart {

std::vector<CartDealLine> deal_lines_of(std::span<const StoredLine> lines, std::span<const std::string> keys) {
  std::vector<CartDealLine> out;
  out.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    const StoredLine& line = lines[i];
    out.push_back({.key = keys[i],
                   .item_id = line.item_id,
                   .size_label = line.size_label,
                   .position = i,
                   .unit_price_minor = line.unit_price_minor,
                   .qty = line.qty,
                   .plain = !line.staff_drink && !line.combo});
  }
  return out;
}

std::map<std::string, std::int64_t> units_taken_by_deals(std::span<const StoredApp> apps) {
  std::map<std::string, i128> sums;
  for (const StoredApp& app : apps) {
    for (const StoredAppLine& line : app.lines) sums[line.key] += line.units;
  }
  std::map<std::string, std::int64_t> out;
  for (const auto& [key, units] : sums) out.emplace_hint(out.end(), key, saturate_i64(units));
  return out;
}

std::vector<std::optional<std::string>> deal_line_categories(std::span<const CartDealLine> lines,
                                                             const menu::SharedMenu& menu) {
  std::vector<std::optional<std::string>> out;
  out.reserve(lines.size());
  for (const CartDealLine& line : lines) {
    const menu::MenuItemView* item = line.plain ? recipe::find_menu_item(menu, line.item_id) : nullptr;
    out.push_back(item ? item->category_id : std::nullopt);
  }
  return out;
}

std::vector<rules::DealInputLine> deal_input_lines(std::span<const CartDealLine> lines, const menu::SharedMenu& menu,
                                                   const std::map<std::string, std::int64_t>& taken) {
  return deal_input_lines(lines, deal_line_categories(lines, menu), taken);
}

std::vector<rules::DealInputLine> deal_input_lines(std::span<const CartDealLine> lines,
                                                   std::span<const std::optional<std::string>> categories,
                                                   const std::map<std::string, std::int64_t>& taken) {
  std::vector<rules::DealInputLine> out;
  for (std::size_t i = 0; i < lines.size() && i < categories.size(); ++i) {
    const CartDealLine& line = lines[i];
    if (!line.plain) continue;
    const auto it = taken.find(line.key);
    const i128 left = i128{line.qty} - (it == taken.end() ? 0 : it->second);
    if (left <= 0) continue;
    out.push_back({.item_id = line.item_id,
                   .category_id = categories[i],
                   .size_label = line.size_label,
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
    if (it == lines.end()) continue;
    out.push_back({it->key, used.units, used.discount_minor});
  }
  return out;
}

const rules::DealView* find_deal(const menu::SharedMenu& menu, std::string_view deal_id) {
  const auto it = std::ranges::find(menu.deals, deal_id, &rules::DealView::id);
  return it == menu.deals.end() ? nullptr : &*it;
}

DealRecheck recheck_deal_applications(std::span<const StoredApp> apps, std::span<const CartDealLine> lines,
                                      const menu::SharedMenu& menu, const combos::SellContext& sell,
                                      bool walk_in) {
  DealRecheck out;
  const bool on_sale = walk_in && sell.sell.pos && !menu.deals.empty();
  const auto categories = on_sale ? deal_line_categories(lines, menu) : std::vector<std::optional<std::string>>();
  for (const StoredApp& app : apps) {
    const auto kept = [&]() -> std::optional<StoredApp> {
      if (!on_sale) return std::nullopt;
      const rules::DealView* deal = find_deal(menu, app.deal_id);
      if (!deal) return std::nullopt;
      const auto inputs = deal_input_lines(lines, categories, units_taken_by_deals(out.kept));
      std::vector<rules::LineUnits> selection;
      selection.reserve(app.lines.size());
      for (const StoredAppLine& used : app.lines) {
        const auto it = std::ranges::find_if(lines, [&](const CartDealLine& l) { return l.key == used.key && l.plain; });
        if (it == lines.end()) return std::nullopt;
        selection.push_back({it->position, used.units});
      }
      const auto evaluation = rules::evaluate_deal(*deal, inputs, selection, deal_context_for(sell, out.kept));
      if (!evaluation || evaluation->times != app.times || evaluation->discount_minor != app.discount) {
        return std::nullopt;
      }
      StoredApp again = app;
      again.lines = stored_app_lines(*evaluation, lines);
      return again;
    }();
    if (kept) {
      out.kept.push_back(std::move(*kept));
    } else {
      out.dropped_names.push_back(app.name);
    }
  }
  return out;
}

std::map<std::string, DealCut> deal_cut_map(std::span<const StoredApp> apps) {
  std::map<std::string, std::pair<i128, std::string>> sums;
  for (const StoredApp& app : apps) {
    for (const StoredAppLine& line : app.lines) {
      auto& entry = sums[line.key];
      entry.first += line.discount;
      entry.second = app.name;
    }
  }
  std::map<std::string, DealCut> out;
  for (auto& [key, entry] : sums) out.emplace_hint(out.end(), key, DealCut{saturate_i64(entry.first), std::move(entry.second)});
  return out;
}

bool apply_deal_cuts(std::span<StoredLine> lines, std::span<const std::string> keys,
                     const std::map<std::string, DealCut>& cuts) {
  bool changed = false;
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    StoredLine& line = lines[i];
    const auto it = cuts.find(keys[i]);
    const std::int64_t cut = it == cuts.end() ? 0 : it->second.discount;
    std::optional<std::string> name;
    if (it != cuts.end()) name = it->second.name;
    if (line.deal_cut != cut || line.deal_name != name) {
      line.deal_cut = cut;
      line.deal_name = std::move(name);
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
      if (it != lines.end()) row.line_keys.push_back(it->key);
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
    for (const StoredAppLine& line : app.lines) row.line_keys.push_back(line.key);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace velto::cart
