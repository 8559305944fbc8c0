/*
 * Loads, searches and saves the list of held orders, which is stored as one JSON entry, and moves
 * single orders between "held" and "resumed". Each change loads the whole list, edits one element
 * through a pointer into it, marks that element as changed and writes the whole list back. Changes
 * therefore need the caller's cart connection, so that the read and the write belong to the same
 * transaction. Lookups can also go straight to the store.
 */
#include "core/cart/held_orders.h"

#include <limits>

#include "core/store/cached_list.h"
#include "core/store/store.h"

namespace velto::cart {
namespace {

constexpr std::string_view kHeldMirror = "held:mirror";
constexpr std::string_view kUnreadablePrefix = "held:mirror:unreadable:";

// Moves the match out and leaves a hollow element behind, so it suits only a list that is thrown
// away afterwards, as in both find_held_order overloads.
std::optional<HeldWire> copy_of(std::vector<HeldWire>& held, std::string_view id) {
  if (HeldWire* h = held_entry(held, id)) return std::move(*h);
  return std::nullopt;
}

}  // namespace

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store) {
  return store::load_cached_list<HeldWire>(store, kHeldMirror);
}

Result<std::vector<HeldWire>> load_held_mirror(const CartConn& db) {
  return read_record<std::vector<HeldWire>>(db, kHeldMirror);
}

Result<void> save_held_mirror(const CartConn& db, const std::vector<HeldWire>& held) {
  // A stored list that no longer reads counted as empty when it was loaded: writing over it would
  // lose every parked bill it holds. Its text is kept aside, in this transaction, first.
  auto stored = read_entry(db, kHeldMirror);
  if (!stored) return fail(std::move(stored.error()));
  if (*stored && !json::from_json<std::vector<HeldWire>>(**stored)) {
    // If the copy cannot be written, the function returns before the overwrite below. After a
    // successful save the entry reads again, so later saves set nothing aside.
    if (auto kept = write_entry(db, std::string(kUnreadablePrefix) + db.stamp, **stored); !kept) return kept;
  }
  return write_entry(db, kHeldMirror, json::to_json(held));
}

void mark_held_changed(HeldWire& entry, std::string_view now) {
  // At the largest value the revision stays put, since adding 1 would overflow a signed integer,
  // which is undefined.
  if (entry.revision < std::numeric_limits<std::int64_t>::max()) entry.revision += 1;
  entry.updated_at = std::string(now);
}

// The pointer refers into `held` and is valid only until the vector grows or goes away. If an id
// occurs twice, the first one wins.
HeldWire* held_entry(std::vector<HeldWire>& held, std::string_view id) {
  for (auto& h : held)
    if (h.id == id) return &h;
  return nullptr;
}

const HeldWire* held_order_for_table(const std::vector<HeldWire>& held, std::string_view table_id,
                                     std::optional<std::string_view> exclude_id) {
  for (const auto& h : held) {
    // An order without a table compares unequal to any id, even an empty one, so it is never
    // returned.
    if (h.table_id != table_id) continue;
    if (h.status != "held" && h.status != "resumed") continue;
    // Lets a caller ask whether some other order occupies the table, leaving out the one it is
    // working on.
    if (exclude_id && h.id == *exclude_id) continue;
    return &h;
  }
  return nullptr;
}

Result<std::optional<HeldWire>> find_held_order(store::Store& store, std::string_view id) {
  auto held = load_held_mirror(store);
  if (!held) return fail(std::move(held.error()));
  return copy_of(*held, id);
}

Result<std::optional<HeldWire>> find_held_order(const CartConn& db, std::string_view id) {
  auto held = load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  return copy_of(*held, id);
}

std::optional<std::string> held_order_table_id(const CartConn& db, std::string_view id) {
  auto found = find_held_order(db, id);
  // A failed read, an unknown id and an order without a table all give the same empty answer, so
  // callers cannot tell them apart.
  if (!found || !*found) return std::nullopt;
  return (*found)->table_id;
}

std::optional<VeltoError> held_order_edit_refusal(const HeldWire& entry, std::string_view device_id) {
  if (entry.status == "held") return std::nullopt;
  if (entry.status == "resumed") {
    // A resumed order with no claim equals no device id and is refused to every till. Any other
    // status is named in the message below, such as "held order is already completed".
    if (entry.claimed_by_device == device_id) return std::nullopt;
    return VeltoError::validation("draft", "held order is being edited on another till");
  }
  return VeltoError::validation("draft", "held order is already " + entry.status);
}

Result<json::Value> claim_held_order(const CartConn& db, std::string_view id, std::string_view device_id,
                                     std::string_view now) {
  auto held = load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  HeldWire* entry = held_entry(*held, id);
  if (!entry) return fail(VeltoError::validation("draft", "held order not found"));
  // The till that already holds the claim passes, so claiming twice succeeds and raises the
  // revision each time.
  if (auto refusal = held_order_edit_refusal(*entry, device_id)) return fail(std::move(*refusal));
  entry->status = "resumed";
  entry->claimed_by_device = std::string(device_id);
  mark_held_changed(*entry, now);
  // The cart is copied out, so the stored order keeps its own, and the copy is returned only once
  // the claim is saved.
  json::Value cart = entry->cart;
  if (auto saved = save_held_mirror(db, *held); !saved) return fail(std::move(saved.error()));
  return cart;
}

Result<void> release_held_order(const CartConn& db, std::string_view held_id, std::string_view device_id,
                                std::string_view now) {
  auto held = load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  HeldWire* entry = held_entry(*held, held_id);
  // Nothing to release counts as success and writes nothing, so a till cannot drop another till's
  // claim. Starting at revision 1, a claim gives 2 and its release 3; a second release leaves it
  // at 3.
  if (!entry || entry->status != "resumed" || entry->claimed_by_device != device_id) return {};
  entry->status = "held";
  entry->claimed_by_device.reset();
  mark_held_changed(*entry, now);
  return save_held_mirror(db, *held);
}

}  // namespace velto::cart

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::cart {
// Changing the number of stored fields stops the build here, as it alters the text that
// save_held_mirror writes.
static_assert(json::field_count<HeldWire>() == 14);
}  // namespace velto::cart
