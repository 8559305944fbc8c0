// The cart as the deal engine sees it, and the pure decisions of the cart's deals: the engine's
// inputs built from the cart's lines and applications, the re-check of every application after a
// change (`recheck_deal_applications`), the deal cuts the applications put on the lines, and the
// rows the UI shows (`DealSuggestion`, `AppliedDealView`). No store; the cart operations
// (cart_deals.h) read and write around them.
//
// Deals work only on the walk-in cart of a till that sells at the counter ("pos" channel on):
// a table's cart gets no suggestions, and a re-check there drops every application.
//
// Units: a line's units are offered to the engine only as far as earlier applications leave them
// (`units_taken_by_deals`). Staff drinks and combo lines are never offered. Money sums run in
// 128 bits and saturate.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cart/stored_app.h"
#include "core/cart/stored_line.h"
#include "core/combos/sell_context.h"
#include "core/menu/shared_menu.h"
#include "rules/deal.h"

namespace velto::cart {

// One stored line as the deal code sees it, one per stored line in stored order. Its texts view
// the stored line and key it was made from (deal_lines_of), which must outlive it.
struct CartDealLine {
  std::string_view key;  // the line's key in the cart
  std::string_view item_id;
  std::optional<std::string_view> size_label;
  std::uint64_t position = 0;  // index of the line in the stored list
  std::int64_t unit_price_minor = 0;
  std::int64_t qty = 0;
  bool plain = false;  // neither a staff drink nor a combo

  bool operator==(const CartDealLine&) const = default;
};

// One suggestion beside the cart, best first (bridge record).
struct DealSuggestion {
  std::string deal_id;
  std::string name;
  std::int64_t times = 0;
  std::string times_label;  // "Applies once", "Applies 3 times"
  std::int64_t discount_minor = 0;
  std::vector<std::string> line_keys;  // in the engine's selection order

  bool operator==(const DealSuggestion&) const = default;
};

// One application stored in a cart (bridge record).
struct AppliedDealView {
  std::string id;
  std::string deal_id;
  std::string name;
  std::int64_t times = 0;
  std::int64_t discount_minor = 0;
  std::vector<std::string> line_keys;  // in stored order

  bool operator==(const AppliedDealView&) const = default;
};

// The deal lines of stored lines whose keys (`keys[i]` of `lines[i]`) the caller computed; they
// view `lines` and `keys`.
std::vector<CartDealLine> deal_lines_of(std::span<const StoredLine> lines, std::span<const std::string> keys);

// Line key -> the units the applications use of it.
std::map<std::string, std::int64_t> units_taken_by_deals(std::span<const StoredApp> apps);

// The engine's inputs: plain lines with units left after `taken`, each with the category of the
// first menu item of its id (none when the menu has no such item or it has no category).
std::vector<rules::DealInputLine> deal_input_lines(std::span<const CartDealLine> lines, const menu::SharedMenu& menu,
                                                   const std::map<std::string, std::int64_t>& taken);
// The sale's moment and branch, with one (deal, times) pair per application in list order.
rules::DealContext deal_context_for(const combos::SellContext& sell, std::span<const StoredApp> apps);

// The lines of an evaluation as stored: each engine line by the key of the deal line at its
// position (a line matching none is left out), with its units and discount.
std::vector<StoredAppLine> stored_app_lines(const rules::DealApplication& evaluation,
                                            std::span<const CartDealLine> lines);

// The catalog deal with the id, or null.
const rules::DealView* find_deal(const menu::SharedMenu& menu, std::string_view deal_id);

struct DealRecheck {
  std::vector<StoredApp> kept;             // same ids, times and discounts, lines rebuilt
  std::vector<std::string> dropped_names;  // in stored order
  // Every application is kept exactly as given: `kept` is then left empty (not copied).
  bool unchanged = false;

  // The kept applications of a recheck of `given`.
  std::span<const StoredApp> kept_of(std::span<const StoredApp> given) const {
    return unchanged ? given : std::span<const StoredApp>(kept);
  }
};

// Every application checked again in stored order against the units the kept ones leave: kept
// only when deals are on sale, the catalog has deals and still has this one,
// each of its lines is still a plain line of the cart, and the engine gives exactly the stored
// times and discount for the stored units. An application is never fitted to fewer units.
DealRecheck recheck_deal_applications(std::span<const StoredApp> apps, std::span<const CartDealLine> lines,
                                      const menu::SharedMenu& menu, const combos::SellContext& sell);

// Line key -> (summed discount, the name of the last application using it), over the list. The
// keys and names view `apps`, which must outlive the map.
struct DealCut {
  std::int64_t discount = 0;
  std::string_view name;
};
using DealCuts = std::map<std::string_view, DealCut, std::less<>>;
DealCuts deal_cut_map(std::span<const StoredApp> apps);

// Sets each line's deal cut and name from the map (0 and none for a key not in it); true when
// any line changed. `keys[i]` is the key of `lines[i]`.
bool apply_deal_cuts(std::span<StoredLine> lines, std::span<const std::string> keys, const DealCuts& cuts);
// Whether apply_deal_cuts would change a line.
bool deal_cuts_change(std::span<const StoredLine> lines, std::span<const std::string> keys, const DealCuts& cuts);

// The suggestions of the engine's proposals as rows, in their order (a proposal whose deal the
// catalog no longer has is skipped); labels in `locale`.
std::vector<DealSuggestion> deal_suggestion_rows(std::span<const rules::DealProposal> proposals,
                                                 std::span<const CartDealLine> lines, const menu::SharedMenu& menu,
                                                 std::string_view locale);

std::vector<AppliedDealView> applied_deal_views_of(std::span<const StoredApp> apps);

}  // namespace velto::cart
