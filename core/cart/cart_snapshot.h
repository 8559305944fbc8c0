// The cart snapshot: the sale a held order keeps (the `cart` member of its HeldWire), one JSON
// object written from a cart context's entries and read back into one.
//
//   | key                | written                                   | read back                          |
//   |--------------------|-------------------------------------------|------------------------------------|
//   | deals              | array of StoredApp                        | the list; unreadable: empty        |
//   | discount_approval  | ApprovalView object, or null              | when it reads; else none           |
//   | discount_id        | the preset id, or null                    | only a non-empty text              |
//   | discount_manual    | ManualDiscount object, or null            | when it reads ("kind" required)    |
//   | kitchen_note       | the order's kitchen note, or null         | a non-blank text; else none        |
//   | kitchen_notes      | object: line key -> kitchen note          | an object of texts; else none      |
//   | lines              | array of StoredLine                       | the list; unreadable: empty        |
//   | note               | the order note, or null                   | any text (the empty one included)  |
//   | sale_id            | the sale's id (cart_context.h)            | a non-empty text; else none        |
//
// Every key but "sale_id" is written on every snapshot, keys in byte order at every level (a JSON
// value); "sale_id" only when the sale has an id, so a held sale keeps the approvals spent on it.
// Snapshots written before the kitchen notes travelled with the sale have no kitchen keys; a
// parked cart of the older form has only "discount_id" (null) and "lines". A member missing, null
// or of the wrong form never fails a read: lists come back empty, the rest absent. A list is read
// whole: one element that does not read empties it.
//
// Restoring writes the snapshot's sale into a context, replacing its discount, note, deals, kitchen
// notes, sale id and lines and emptying its last removal; the header and the owner stay. It runs in the
// caller's transaction (CartConn), so a failed restore leaves every entry as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_env.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/manual_discount.h"
#include "core/cart/stored_app.h"
#include "core/cart/stored_line.h"

namespace velto::cart {

struct CartSnapshot {
  std::vector<StoredLine> lines;
  std::optional<std::string> discount_id;
  std::optional<ManualDiscount> discount_manual;
  std::optional<api::ApprovalView> discount_approval;
  std::optional<std::string> note;
  std::vector<StoredApp> deals;
  std::optional<std::string> kitchen_note;
  LineKitchenNotes kitchen_notes;
  std::optional<std::string> sale_id;

  bool operator==(const CartSnapshot&) const = default;
};

// The snapshot's JSON object (the eight keys, and the sale's id when it has one).
json::Value cart_snapshot_to_value(const CartSnapshot& snapshot);
// The snapshot held in a value, by the reading rules above; a value that is no object is empty.
CartSnapshot read_cart_snapshot(const json::Value& value);

// The context's sale as it stands: its lines, discount entries, note, applied deals, kitchen
// notes and sale id. Failed reads are returned; unreadable entries read as the cart reads them.
Result<CartSnapshot> load_cart_snapshot(const CartConn& db, std::string_view table_id);

// Writes the snapshot into the context: the preset id (or a cleared discount), then the manual
// discount (which empties the preset again), then the approval; the note; the deals; the kitchen
// notes (none when the snapshot has none); "[]" as the last removal; the sale's id ("" for none);
// the lines (registering a table). Answers the lines' views. For the caller's transaction.
Result<std::vector<CartLineView>> restore_cart_snapshot(const CartConn& db, std::string_view table_id,
                                                        const json::Value& snapshot);
// The same under the cart lock, in one transaction.
Result<std::vector<CartLineView>> restore_cart_snapshot(const CartEnv& env, std::string_view table_id,
                                                        const json::Value& snapshot);

// (item count, total): the sums of the lines' qty and totals, taken wide and held at the 64-bit
// limits; (0, 0) without readable lines. Never fails.
std::pair<std::int64_t, std::int64_t> cart_snapshot_total_minor(const json::Value& snapshot);

}  // namespace velto::cart
