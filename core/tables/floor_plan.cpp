/*
 * Reads the floor's two cached lists, edits the table list and writes it back. An edit on the
 * cache loads the whole list under the caller's StoreLock, changes it in memory through an apply_*
 * function, then stores the whole list again through store_floor_tables. The load and the store
 * must share one held lock, or a write made between them would be lost. The apply_* functions
 * touch no store, so a caller with several changes can load once, apply them in order and store
 * once.
 */
#include "core/tables/floor_plan.h"

#include <algorithm>

#include "core/store/cached_list.h"
#include "core/store/store_tx.h"

namespace velto::tables {

namespace {
constexpr std::string_view kFloorTablesKey = "floor:tables";
constexpr std::string_view kFloorSectionsKey = "floor:sections";

// Editable twin of find_table. The pointer leads into `tables`, so it is good only until that
// vector grows or goes away; with duplicate ids the first one wins.
TableWire* table_of(std::vector<TableWire>& tables, std::string_view table_id) {
  for (auto& t : tables)
    if (t.id == table_id) return &t;
  return nullptr;
}
}  // namespace

Result<std::vector<SectionWire>> load_floor_sections(store::Store& store) {
  return store::load_cached_list<SectionWire>(store, kFloorSectionsKey);
}

Result<std::vector<SectionWire>> load_floor_sections(const store::StoreLock& locked) {
  return store::load_cached_list<SectionWire>(locked, kFloorSectionsKey);
}

json::JsonResult<std::vector<SectionWire>> decode_floor_sections(std::string_view text) {
  return json::from_json<std::vector<SectionWire>>(text);
}

json::JsonResult<std::vector<TableWire>> decode_floor_tables(std::string_view text) {
  return json::from_json<std::vector<TableWire>>(text);
}

std::string encode_floor_tables(const std::vector<TableWire>& tables) { return json::to_json(tables); }

Result<std::vector<TableWire>> load_floor_tables(store::Store& store) {
  return store::load_cached_list<TableWire>(store, kFloorTablesKey);
}

Result<std::vector<TableWire>> load_floor_tables(const store::StoreLock& locked) {
  return store::load_cached_list<TableWire>(locked, kFloorTablesKey);
}

const TableWire* find_table(const std::vector<TableWire>& tables, std::string_view table_id) {
  for (const auto& t : tables)
    if (t.id == table_id) return &t;
  return nullptr;
}

std::optional<std::string> cached_table_label(store::Store& store, const std::optional<std::string>& table_id) {
  if (!table_id) return std::nullopt;
  auto tables = load_floor_tables(store);
  if (!tables) return std::nullopt;
  const TableWire* t = find_table(*tables, *table_id);
  if (!t) return std::nullopt;
  // The label is copied out here because `t` points into the local list, which ends with this
  // call.
  return t->label;
}

Result<void> store_floor_tables(const store::StoreLock& locked, const std::vector<TableWire>& tables) {
  return store::store_cached_list(locked, kFloorTablesKey, tables);
}

Result<void> write_floor_caches(const store::StoreLock& locked, std::string_view sections, std::string_view tables) {
  auto s = decode_floor_sections(sections);
  if (!s) return fail(json::to_velto_error(s.error()));
  auto t = decode_floor_tables(tables);
  if (!t) return fail(json::to_velto_error(t.error()));
  // If the second store fails, the new sections are already written in this transaction, so the
  // caller must roll back on an error to keep the two lists matched.
  if (auto r = store::store_cached_list(locked, kFloorSectionsKey, *s); !r) return r;
  return store_floor_tables(locked, *t);
}

Result<void> write_floor_caches(store::Store& store, std::string_view sections, std::string_view tables) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return write_floor_caches(locked, sections, tables);
  });
}

void set_table_status(TableWire& t, std::string_view status, std::optional<std::string_view> time) {
  if (status == "seated") {
    // A free table seated at "10:00" takes that time; seated again at "11:00" it keeps "10:00". A
    // time left on a table that was not seated is replaced, by null if none is given.
    if (t.status != "seated" || !t.seated_at) t.seated_at = time ? std::optional<std::string>(*time) : std::nullopt;
  } else {
    t.seated_at.reset();
    t.party_size.reset();
  }
  // Set last, since the test above needs the old status to tell a new seating from a repeated one.
  t.status = std::string(status);
}

// True means the table was found, even when its values come out the same.
bool apply_table_status(std::vector<TableWire>& tables, std::string_view table_id, std::string_view status,
                        std::optional<std::string_view> time) {
  TableWire* t = table_of(tables, table_id);
  if (!t) return false;
  set_table_status(*t, status, time);
  return true;
}

bool apply_party_size(std::vector<TableWire>& tables, std::string_view table_id, std::int32_t party_size) {
  TableWire* t = table_of(tables, table_id);
  // Order matters when commands are applied in a row: a size of 4 on a "free" table is dropped,
  // but taken once the table is "seated". A size of 0 leaves the earlier one standing.
  if (!t || t->status != "seated" || party_size < 1) return false;
  t->party_size = party_size;
  return true;
}

void apply_booking_status(std::vector<TableWire>& tables, std::string_view booking_id, std::string_view status) {
  const bool keep = status == "seated" || status == "confirmed";
  for (auto& t : tables) {
    if (!t.next_booking || t.next_booking->booking_id != booking_id) continue;
    if (keep) {
      t.next_booking->status = std::string(status);
    } else {
      // The whole hint goes, so a later "confirmed" for this booking finds nothing to update here.
      t.next_booking.reset();
    }
  }
}

Result<void> set_cached_table_status(const store::StoreLock& locked, std::string_view table_id,
                                     std::string_view status, std::optional<std::string_view> time) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  // An unreadable cache loads as an empty list, finds no table and leaves here, so the damaged
  // text is not replaced by "[]".
  if (!apply_table_status(*tables, table_id, status, time)) return {};
  return store_floor_tables(locked, *tables);
}

Result<void> set_cached_party_size(const store::StoreLock& locked, std::string_view table_id,
                                   std::int32_t party_size) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  if (!apply_party_size(*tables, table_id, party_size)) return {};
  return store_floor_tables(locked, *tables);
}

Result<void> set_cached_booking_status(const store::StoreLock& locked, std::string_view booking_id,
                                       std::string_view status) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  apply_booking_status(*tables, booking_id, status);
  return store_floor_tables(locked, *tables);
}

}  // namespace velto::tables

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::tables {
static_assert(json::field_count<SectionWire>() == 5);
static_assert(json::field_count<BookingHintWire>() == 7);
// Eleven place members, `is_active`, `next_booking` and two seating members make 15.
static_assert(json::field_count<TableWire>() == 15);
}  // namespace velto::tables
