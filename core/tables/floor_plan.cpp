#include "core/tables/floor_plan.h"

#include <algorithm>

#include "core/store/cached_list.h"

namespace velto::tables {

namespace {
constexpr std::string_view kFloorTablesKey = "floor:tables";
}  // namespace

Result<std::vector<SectionWire>> load_floor_sections(store::Store& store) {
  return store::load_cached_list<SectionWire>(store, "floor:sections");
}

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

Result<void> set_cached_table_status(const store::StoreLock& locked, std::string_view table_id,
                                     std::string_view status, std::optional<std::string_view> time) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  auto it = std::find_if(tables->begin(), tables->end(), [&](const TableWire& t) { return t.id == table_id; });
  if (it == tables->end()) return {};
  if (status == "seated") {
    if (it->status != "seated" || !it->seated_at) {
      it->seated_at = time ? std::optional<std::string>(*time) : std::nullopt;
    }
  } else {
    it->seated_at.reset();
    it->party_size.reset();
  }
  it->status = std::string(status);
  return store::store_cached_list(locked, kFloorTablesKey, *tables);
}

}  // namespace velto::tables
