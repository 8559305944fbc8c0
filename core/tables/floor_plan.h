// The terminal's copy of the branch's floor plan: the sections and the tables in them, each table
// with its live state and a hint of its next booking, kept as JSON arrays in kv "floor:sections"
// and "floor:tables" in the order received.
//
// Reading (both lists): a top-level JSON array whose elements are objects (keys in any order,
// unknown keys skipped, a known key twice fails) or arrays of the fields by position; integers are
// 32-bit whole numbers only, floats any number, optional fields take null. A missing key takes the
// default the record's comment gives; a missing required one, or one element that does not read,
// fails the whole list. Ids compare as exact texts.
//
// load_floor_sections / load_floor_tables: the cached list; empty when the entry is missing or
// does not read (the damage is not reported and the entry is left alone); a failed kv read is the
// store's error. The Store forms take the store lock for their one statement; the StoreLock
// forms and the edits run on the lock (and transaction) the caller holds.
//
// set_cached_table_status: the first table with that id takes the status word. "seated" on a
// table that was not seated, or had no seated time, sets `seated_at` to the given time (null
// when none); an already seated table keeps its time and `party_size` is not touched. Any other
// word clears `seated_at` and `party_size`. Other fields stay. A table id not in the cache (or
// an unreadable cache) writes nothing and is no error.
//
// set_cached_party_size: only a "seated" table takes a size of 1 or more; anything else writes
// nothing. set_cached_booking_status: every table whose hint names the booking: "seated" or
// "confirmed" is written into the hint, any other word removes it; the list is written back even
// when no table matched. The apply_* forms make the same change on a list in memory, so that a
// pass over many commands writes the entry once.
//
// write_floor_caches: both texts are read first (a list that does not read fails with the JSON
// reader's error and writes nothing), then both entries are written in their canonical form, in
// the caller's transaction (the Store form runs its own): a reader never sees new sections with
// old tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/store/store.h"

namespace velto::tables {

// One floor section; `id` and `name` required, the numbers 0 when absent.
struct SectionWire {
  std::string id;
  std::string name;
  std::int32_t ordering = 0;
  std::int32_t canvas_w = 0;
  std::int32_t canvas_h = 0;

  static constexpr std::string_view json_name = "SectionWire";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = SectionWire;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(ordering, Presence::defaulted),
                           VELTO_FIELD(canvas_w, Presence::defaulted), VELTO_FIELD(canvas_h, Presence::defaulted));
  }
  bool operator==(const SectionWire&) const = default;
};

// The next booking of a table; `booking_id` required, texts empty and the party 0 when absent.
struct BookingHintWire {
  std::string booking_id;
  std::string status;
  std::string guest_name;
  std::int32_t party_size = 0;
  std::string starts_at;
  std::string ends_at;
  std::string held_from;  // from when the table is held for the booking

  static constexpr std::string_view json_name = "BookingHintWire";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = BookingHintWire;
    return std::make_tuple(VELTO_FIELD(booking_id), VELTO_FIELD(status, Presence::defaulted),
                           VELTO_FIELD(guest_name, Presence::defaulted), VELTO_FIELD(party_size, Presence::defaulted),
                           VELTO_FIELD(starts_at, Presence::defaulted), VELTO_FIELD(ends_at, Presence::defaulted),
                           VELTO_FIELD(held_from, Presence::defaulted));
  }
  bool operator==(const BookingHintWire&) const = default;
};

// One table; `id` and `label` required. `status` is "free", "seated", "held", "dirty" or any word
// the server sends (empty when absent); `is_active` is true when absent.
//
// The table's place on the floor and its seating, as X(type, member): declared here once for the
// cached table and the floor layout's view of it (ledger_ops/floor_layout.h), which each keep flat
// members in their own order (the cache's text and the bridge's record keep their bytes).
#define VELTO_FLOOR_TABLE_PLACE(X)      \
  X(std::string, id)                    \
  X(std::optional<std::string>, section_id) \
  X(std::string, label)                 \
  X(std::int32_t, seats)                \
  X(std::string, shape)                 \
  X(std::string, status)                \
  X(double, pos_x)                      \
  X(double, pos_y)                      \
  X(double, width)                      \
  X(double, height)                     \
  X(double, rotation)
#define VELTO_FLOOR_TABLE_SEATING(X)    \
  X(std::optional<std::string>, seated_at) \
  X(std::optional<std::int32_t>, party_size)
// One member of the lists, value-initialised (empty, absent, 0).
#define VELTO_FLOOR_TABLE_MEMBER(type, member) type member{};

struct TableWire {
  VELTO_FLOOR_TABLE_PLACE(VELTO_FLOOR_TABLE_MEMBER)
  bool is_active = true;
  std::optional<BookingHintWire> next_booking;
  VELTO_FLOOR_TABLE_SEATING(VELTO_FLOOR_TABLE_MEMBER)

  static constexpr std::string_view json_name = "TableWire";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = TableWire;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(section_id).emit(Emit::null_when_none), VELTO_FIELD(label),
        VELTO_FIELD(seats, Presence::defaulted), VELTO_FIELD(shape, Presence::defaulted),
        VELTO_FIELD(status, Presence::defaulted), VELTO_FIELD(pos_x, Presence::defaulted),
        VELTO_FIELD(pos_y, Presence::defaulted), VELTO_FIELD(width, Presence::defaulted),
        VELTO_FIELD(height, Presence::defaulted), VELTO_FIELD(rotation, Presence::defaulted),
        VELTO_FIELD(is_active, Presence::defaulted), VELTO_FIELD(next_booking).emit(Emit::null_when_none),
        VELTO_FIELD(seated_at).emit(Emit::null_when_none), VELTO_FIELD(party_size).emit(Emit::null_when_none));
  }
  bool operator==(const TableWire&) const = default;
};

json::JsonResult<std::vector<SectionWire>> decode_floor_sections(std::string_view text);
json::JsonResult<std::vector<TableWire>> decode_floor_tables(std::string_view text);
std::string encode_floor_tables(const std::vector<TableWire>& tables);

Result<std::vector<SectionWire>> load_floor_sections(store::Store& store);
Result<std::vector<SectionWire>> load_floor_sections(const store::StoreLock& locked);
Result<std::vector<TableWire>> load_floor_tables(store::Store& store);
Result<std::vector<TableWire>> load_floor_tables(const store::StoreLock& locked);

// The table of that id in a loaded list, or null.
const TableWire* find_table(const std::vector<TableWire>& tables, std::string_view table_id);

// The label of the cached table with that id; none for no id, no such table or a failed read.
std::optional<std::string> cached_table_label(store::Store& store, const std::optional<std::string>& table_id);

Result<void> store_floor_tables(const store::StoreLock& locked, const std::vector<TableWire>& tables);

Result<void> write_floor_caches(const store::StoreLock& locked, std::string_view sections, std::string_view tables);
Result<void> write_floor_caches(store::Store& store, std::string_view sections, std::string_view tables);

// In memory; whether the list changed (set_cached_booking_status writes even when it did not).
void set_table_status(TableWire& table, std::string_view status, std::optional<std::string_view> time);
bool apply_table_status(std::vector<TableWire>& tables, std::string_view table_id, std::string_view status,
                        std::optional<std::string_view> time);
bool apply_party_size(std::vector<TableWire>& tables, std::string_view table_id, std::int32_t party_size);
void apply_booking_status(std::vector<TableWire>& tables, std::string_view booking_id, std::string_view status);

Result<void> set_cached_table_status(const store::StoreLock& locked, std::string_view table_id,
                                     std::string_view status, std::optional<std::string_view> time);
Result<void> set_cached_party_size(const store::StoreLock& locked, std::string_view table_id,
                                   std::int32_t party_size);
Result<void> set_cached_booking_status(const store::StoreLock& locked, std::string_view booking_id,
                                       std::string_view status);

}  // namespace velto::tables
