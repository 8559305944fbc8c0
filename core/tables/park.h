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
//   In the floor cache, the table the entry stood on before, when it is not the one kept, is
//   marked "free", and a kept table "seated", at the stamp: as the service has them once the
//   park's release and hold land.
//
// park_cart_as_held_order: the whole park, in this order: with a table asked for, every staff-drink
//   mark of the context taken off (cart/staff_drinks.h: equal lines merge, one notice per mark in
//   the session's language, even when the table is then not kept); the context's sale as a snapshot
//   (cart/cart_snapshot.h; no lines -> validation "cart" "cart is empty", nothing written); the
//   held order id (the header's draft id when this device holds that order "resumed", else a new
//   version-4 UUID); the stamp (the header's started_at, else the caller's, else now); the
//   order written (upsert_held_order); its creator set once (the cart's owner, else the
//   signed-in user); the table hold moved from the table that order had to the one it has (bus
//   false); the context reset (cart/cart_context.h). Answers the table-not-kept flag.
//
// restore_cart_owner_from_held: the context's owner from the order's creator, with the given
//   approval; an order without a creator leaves the context without an owner (and the approval
//   is dropped).
//
// set_held_order_creator(id, user id, name): set once. An empty user id, a missing entry or an
//   entry that already names its creator changes nothing; the name is stored as given, or none
//   when it is blank (Unicode white space).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "api/models/order_requests.h"
#include "core/cart/cart_conn.h"
#include "core/cart/held_orders.h"
#include "core/tables/table_hold.h"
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

// Who a park is made by when the cart has no owner: the signed-in user (empty texts when signed
// out) and the session's branch, read before the transaction.
struct ParkSession {
  std::string branch_id;
  std::string user_id;
  std::string user_name;
  std::string locale;  // the core's language: the notices of staff marks a park takes off
};

struct ParkRequest {
  std::string context;  // the cart's table id; "" is the walk-in cart
  std::string name;
  std::optional<std::string> started_at;
  std::optional<std::string> table;  // the table to hold the order on
};

Result<bool> park_cart_as_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                     const ParkSession& session, const ParkRequest& request,
                                     std::vector<std::string>& views);

Result<void> restore_cart_owner_from_held(const cart::CartConn& db, std::string_view context,
                                          const cart::HeldWire& held,
                                          const std::optional<api::ApprovalView>& approval);

Result<void> set_held_order_creator(const store::StoreLock& locked, std::string_view id, std::string_view user_id,
                                    std::string_view user_name);

}  // namespace velto::tables
