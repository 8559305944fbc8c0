// order_item_entries: the items one order sold, for the sales metrics.
//
// Sources, first that answers:
//   1. the order's ledger JSON: "items" is an array with at least one element: one entry per
//      element, in order: name = "item_name" when a text (else ""), menu_item_id = a non-empty
//      text "menu_item_id" (else none), quantity and line_total = JSON integers within int64
//      (anything else, 2.0 included, gives 0); a combo's parts ("line_kind" "combo_part" naming
//      their head by "combo_line_id") are no entries of their own: their line totals go to the
//      head's entry, so a combo counts once at what it sold for;
//   2. the order's queued commands (outbox rows of entity "order" and the order's key, in queue
//      order; a "lan_mirror" row stands for its payload's "op"):
//        create_order        request.items non-empty: expand_order_line_picks
//                            (that row ends the search); else the row is passed over
//        settle_open_ticket  open_ticket_with_pending_rounds (ends the search)
//        anything else       passed over
//      (queued_item_source makes that choice; order_item_entries asks the source it names)
//   3. none (the metrics count the order as one whose items are missing).
// Payloads that do not parse read as null. A failed outbox read is internal "db: ..."; the item
// sources' failures come back unchanged. Runs on a connection the caller holds under the store
// lock, inside or outside a transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/sqlite/connection.h"

namespace velto::metrics {

// One item sold: the entries of one order, and the merged rows of a window.
struct ItemFigure {
  std::string name;
  std::optional<std::string> menu_item_id;
  std::int64_t quantity = 0;
  std::int64_t line_total = 0;  // minor units

  bool operator==(const ItemFigure&) const = default;
};

// Menu item names by menu item id, filled and read by the item sources; one per computation.
using ItemLookupCache = std::unordered_map<std::string, std::optional<std::string>>;

using ItemEntries = std::optional<std::vector<ItemFigure>>;

// Where the items of a queued command come from. The menu catalog names a queued sale's lines
// (a combo line gives one entry per pick); the synced open ticket with its queued rounds gives
// the lines of a settled table bill. This device does not keep the menu catalog's items for the
// metrics yet, so a queued sale answers none (never a guessed item). A settled bill answers the
// lines of its synced open-ticket record (tables::ticket_line_from_item) less those voided there
// or by a queued line void; none without a record, or while a queued round the record does not
// hold yet (fired after its newest round) would add lines no name is known for. The metrics then
// say how many orders lack their items.
Result<ItemEntries> expand_order_line_picks(sqlite::Connection& conn, const json::Value& items,
                                            const json::Value& loyalty_redemptions, ItemLookupCache& cache);
Result<ItemEntries> open_ticket_with_pending_rounds(sqlite::Connection& conn, std::string_view order_key,
                                                    ItemLookupCache& cache);

// The queued command the items of an order without its own come from (step 2 of the file comment).
struct QueuedItemSource {
  enum class Kind : std::uint8_t { none, order_line_picks, open_ticket };
  Kind kind = Kind::none;
  json::Value items;                // order_line_picks: the request's "items"
  json::Value loyalty_redemptions;  // order_line_picks: the request's "loyalty_redemptions" (null when absent)
};
Result<QueuedItemSource> queued_item_source(sqlite::Connection& conn, std::string_view order_key);

Result<ItemEntries> order_item_entries(sqlite::Connection& conn, std::string_view order_key,
                                       const json::Value& order, ItemLookupCache& cache);

}  // namespace velto::metrics
