// Parking a cart as a held order: the held-order half. Everything runs on the caller's held lock,
// inside the one transaction of the park, so a failure at any step leaves the list, the floor
// cache, the outbox and the cart as they were, and a retry never parks twice.
//
// upsert_held_order(id, branch, name, snapshot, table, device, stamp):
//   The table is kept only when the floor cache has it and no other "held"/"resumed" order sits
//   on it; otherwise the order is saved without a table and `table_not_kept` is true (false when
//   no table was asked for). The entry of that id:
//   | found as                                   | outcome                                             |
//   |--------------------------------------------|-----------------------------------------------------|
//   | none                                       | appended: revision 1, created_at = updated_at = stamp, |
//   |                                            | no creator, no claim, device_id this device         |
//   | "held", or "resumed" unclaimed or by us    | name, cart, table and label replaced; "held"; claim  |
//   |                                            | cleared; device_id this device; revision + 1;        |
//   |                                            | updated_at = stamp; the rest kept                    |
//   | "resumed" by another device                | validation "draft" "held order is being edited on    |
//   |                                            | another till"                                        |
//   | any other status                           | validation "draft" "held order is already " + status |
//   A kept table is marked "seated" at the stamp in the floor cache.
//
// set_held_order_creator(id, user id, name): set once. An empty user id, a missing entry or an
//   entry that already names its creator changes nothing; the name is stored as given, or none
//   when it is blank (Unicode white space).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/held_orders.h"
#include "core/store/store.h"

namespace velto::tables {

struct HeldOrderInput {
  std::string id;
  std::string branch_id;
  std::string name;
  json::Value cart;  // the cart snapshot
  std::optional<std::string> table_id;
  std::string device_id;
  std::string stamp;
};

struct UpsertedHeldOrder {
  cart::HeldWire held;
  bool table_not_kept = false;
};

Result<UpsertedHeldOrder> upsert_held_order(const store::StoreLock& locked, HeldOrderInput input);

Result<void> set_held_order_creator(const store::StoreLock& locked, std::string_view id, std::string_view user_id,
                                    std::string_view user_name);

}  // namespace velto::tables
