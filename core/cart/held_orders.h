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
// The CartConn forms work on the caller's held connection (cart_conn.h), inside its transaction,
// so a park, a switch or a discard writes the list, the cart and its floor commands together;
// they never take the store lock. save_held_mirror replaces the whole list (compact, fields in
// table order). A list that does not read counts as empty there too; the first save over such
// text first keeps it, byte for byte, under "held:mirror:unreadable:" + the write's stamp, in
// the same transaction, so the parked bills it held can still be recovered.
//
// | operation             | missing id            | state it needs                          | change                                   |
// |-----------------------|-----------------------|-----------------------------------------|------------------------------------------|
// | claim_held_order      | "held order not found"| "held", or "resumed" by this device     | "resumed", claimed by this device        |
// | release_held_order    | nothing, no error     | "resumed" by this device (else nothing) | "held", claim cleared                    |
//
// Each change adds 1 to `revision` and sets `updated_at`; refusals are validation on "draft":
// "held order is being edited on another till" (resumed by another device or by nobody) and
// "held order is already " + the status (any status but "held" and "resumed").
//
// The sweep that brings the list back in line with the carts is the floor's
// (tables/held_order_sweep.h): it queues table releases.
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
  template <class = void>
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

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store);
Result<std::vector<HeldWire>> load_held_mirror(const CartConn& db);
// Writes the whole list as one compact JSON array to "held:mirror".
Result<void> save_held_mirror(const CartConn& db, const std::vector<HeldWire>& held);

// One change of an entry: `revision` plus 1 (held at the 64-bit maximum a damaged list may
// hold) and `updated_at` = now.
void mark_held_changed(HeldWire& entry, std::string_view now);

// The first entry with that id, or null.
HeldWire* held_entry(std::vector<HeldWire>& held, std::string_view id);
// The first entry on `table_id` that is "held" or "resumed" and is not `exclude_id`, or null.
const HeldWire* held_order_for_table(const std::vector<HeldWire>& held, std::string_view table_id,
                                     std::optional<std::string_view> exclude_id);

// The held order of that id (the first one), none when the list has none.
Result<std::optional<HeldWire>> find_held_order(store::Store& store, std::string_view id);
Result<std::optional<HeldWire>> find_held_order(const CartConn& db, std::string_view id);
// Its table; none when it has none, does not exist or the list cannot be read. Never fails.
std::optional<std::string> held_order_table_id(const CartConn& db, std::string_view id);

// The refusal of a change to `entry` by `device_id` (claim and the cart's own writes share it):
// none when it is "held", or "resumed" and claimed by this device.
std::optional<VeltoError> held_order_edit_refusal(const HeldWire& entry, std::string_view device_id);

// Claims the held order for `device_id` (table above); answers a copy of its cart snapshot.
Result<json::Value> claim_held_order(const CartConn& db, std::string_view id, std::string_view device_id,
                                     std::string_view now);
// Gives this device's resumed held order back (table above).
Result<void> release_held_order(const CartConn& db, std::string_view held_id, std::string_view device_id,
                                std::string_view now);

}  // namespace velto::cart
