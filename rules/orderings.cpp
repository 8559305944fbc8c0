/*
 * Implements the sort tests of the deal and combo rules as chains of keys: the first key that
 * differs decides, and later keys are reached only on a tie. No element comes before itself, as
 * the standard sorts require.
 */
#include "rules/orderings.h"

namespace velto::rules {

bool deal_unit_order(const DealUnit& a, const DealUnit& b) {
  if (a.unit_price_minor != b.unit_price_minor) return a.unit_price_minor > b.unit_price_minor;
  return a.line < b.line;
}

bool line_index_order(const LineUnits& a, const LineUnits& b) { return a.line < b.line; }

bool line_index_order(const SelectedLine& a, const SelectedLine& b) { return a.line < b.line; }

bool reward_candidate_order(const RewardCandidate& a, const RewardCandidate& b) {
  if (a.unit.unit_price_minor != b.unit.unit_price_minor) return a.unit.unit_price_minor < b.unit.unit_price_minor;
  if (a.in_pool != b.in_pool) return !a.in_pool;  // spare the units that could also be bought
  if (a.unit.line != b.unit.line) return a.unit.line > b.unit.line;
  return a.position > b.position;
}

bool suggestion_order(const SuggestionKey& a, const SuggestionKey& b) {
  if (a.discount_minor != b.discount_minor) return a.discount_minor > b.discount_minor;
  if (a.sort != b.sort) return a.sort < b.sort;
  return text_before(a.deal_id, b.deal_id);
}

bool combo_pick_order(const PickOrderKey& a, const PickOrderKey& b) {
  if (a.slot_sort != b.slot_sort) return a.slot_sort < b.slot_sort;
  if (a.slot_position != b.slot_position) return a.slot_position < b.slot_position;
  return a.pick_position < b.pick_position;
}

bool ingredient_line_order(const IngredientLine& a, const IngredientLine& b) {
  if (a.name != b.name) return text_before(a.name, b.name);
  if (a.id.has_value() != b.id.has_value()) return !a.id.has_value();
  // Both ids are present or both absent here, so testing a.id alone guards both dereferences. Two
  // absent ids give false, which makes the lines equal and keeps their input order.
  return a.id && text_before(*a.id, *b.id);
}

}  // namespace velto::rules
