// The orderings of the deal and combo rules.
//
// Each is a strict "a comes before b" test for a stable sort (std::stable_sort), so elements
// that compare equal keep their input order. Texts compare as UTF-8 bytes taken unsigned; a
// prefix comes before the longer text. The deal engine sorts runs of equal units rather than
// single units with the same tests: a stable sort of runs, expanded, equals the stable sort of
// the units, because all units of a run are equal and adjacent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/catalog.h"

namespace velto::rules {

// One unit of a deal input line (the engine keeps a count of equal units beside it).
struct DealUnit {
  std::size_t input = 0;  // position of its `DealInputLine` in the list given to the deal rules
  std::uint64_t line = 0;  // the cart line number, copied from the input
  std::int64_t unit_price_minor = 0;

  bool operator==(const DealUnit&) const = default;
};

// A line and a number of its units: an element of a selection and of a proposal.
struct LineUnits {
  std::uint64_t line = 0;
  std::int64_t units = 0;

  bool operator==(const LineUnits&) const = default;
};

// One distinct line of a selection, its units summed over the entries that name it.
struct SelectedLine {
  std::uint64_t line = 0;
  std::size_t input = 0;  // position of its `DealInputLine`
  std::int64_t units = 0;

  bool operator==(const SelectedLine&) const = default;
};

// A unit that may become a reward, with whether its line also matches the deal's `pool`.
struct RewardCandidate {
  DealUnit unit;
  bool in_pool = false;
  std::size_t position = 0;  // position in the unit list
};

// What `suggestion_order` compares of a proposal and its deal.
struct SuggestionKey {
  std::int64_t discount_minor = 0;
  std::int64_t sort = 0;
  std::string_view deal_id;
};

// A combo pick's place: its slot's `sort`, the slot's position, the pick's position.
struct PickOrderKey {
  std::int64_t slot_sort = 0;
  std::size_t slot_position = 0;
  std::size_t pick_position = 0;
};

// Byte order of UTF-8 texts.
inline bool text_before(std::string_view a, std::string_view b) { return a.compare(b) < 0; }

// Dearest first; equal prices by lower line number.
bool deal_unit_order(const DealUnit& a, const DealUnit& b);

// Ascending line number.
bool line_index_order(const LineUnits& a, const LineUnits& b);
bool line_index_order(const SelectedLine& a, const SelectedLine& b);

// Cheapest first; then units whose line is not in `pool`; then the higher line number; then
// the later position.
bool reward_candidate_order(const RewardCandidate& a, const RewardCandidate& b);

// Larger discount first; then smaller `sort`; then deal id in byte order.
bool suggestion_order(const SuggestionKey& a, const SuggestionKey& b);

// Slot `sort`, then slot position, then pick position, all ascending.
bool combo_pick_order(const PickOrderKey& a, const PickOrderKey& b);

// Name in byte order; at equal names a line without id first, then ids in byte order.
bool ingredient_line_order(const IngredientLine& a, const IngredientLine& b);

}  // namespace velto::rules
