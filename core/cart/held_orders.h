// The held orders (parked carts) of kv "held:mirror": a JSON array of HeldWire records.
//
// Reading: each element an object (keys in any order, unknown keys skipped, a known key twice
// makes the list unreadable) or an array of the fields by position that reaches `status`; `id`,
// `branch_id` and `status` are required, the rest take the defaults below; a value of the wrong
// type makes the whole list unreadable. Statuses: "held" (parked), "resumed" (taken up into a cart
// by the terminal named in `claimed_by_device`), "discarded", "completed".
//
// load_held_mirror: the list in stored order; empty when the entry is missing or does not read
// (nothing reported); a failed kv read is the store's error. Takes the store lock for its one
// statement.
//
// The CartConn forms work on the caller's held connection (cart_conn.h), inside its transaction:
// save_held_mirror replaces the whole list (compact, fields in table order); release_held_order
// gives a held order back from this terminal: one that is "resumed" and claimed by `device_id`
// goes back to "held", loses its claim, gets revision + 1 and updated_at `now`; any other (or an
// unknown id) is left alone and nothing is written.
//
// sweep_held_orders: the start-up sweep of held orders that no longer belong on the floor.
// Minimal version: it takes the cart lock and reads the held orders, but discards none yet: judging
// a held order needs the table states of the floor. Until then every held order is kept, which
// loses nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_conn.h"
#include "core/store/store.h"

namespace velto::cart {

class CartLock;

struct HeldWire {
  std::string id;
  std::string branch_id;
  std::optional<std::string> table_id;
  std::optional<std::string> table_label;
  std::string name;
  json::Value cart;  // the cart snapshot, kept unchanged; null when absent
  std::string status;
  std::optional<std::string> device_id;          // the LAN device that parked it
  std::optional<std::string> claimed_by_device;  // the LAN device that has it resumed
  std::int64_t revision = 0;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> created_by;
  std::optional<std::string> created_by_name;

  static constexpr std::string_view json_name = "HeldWire";
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = HeldWire;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(branch_id), VELTO_FIELD(table_id).emit(Emit::null_when_none),
        VELTO_FIELD(table_label).emit(Emit::null_when_none), VELTO_FIELD(name, Presence::defaulted),
        VELTO_FIELD(cart, Presence::defaulted), VELTO_FIELD(status),
        VELTO_FIELD(device_id).emit(Emit::null_when_none), VELTO_FIELD(claimed_by_device).emit(Emit::null_when_none),
        VELTO_FIELD(revision, Presence::defaulted), VELTO_FIELD(created_at, Presence::defaulted),
        VELTO_FIELD(updated_at, Presence::defaulted), VELTO_FIELD(created_by), VELTO_FIELD(created_by_name));
  }
  bool operator==(const HeldWire&) const = default;
};
static_assert(json::field_count<HeldWire>() == 14);

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store);
Result<std::vector<HeldWire>> load_held_mirror(const CartConn& db);
Result<void> save_held_mirror(const CartConn& db, const std::vector<HeldWire>& held);
Result<void> release_held_order(const CartConn& db, std::string_view held_id, std::string_view device_id,
                                std::string_view now);

void sweep_held_orders(CartLock& cart, store::Store& store);

}  // namespace velto::cart
