#include "core/tables/floor_plan.h"

#include "core/store/cached_list.h"

namespace velto::tables {

Result<std::vector<SectionWire>> load_floor_sections(store::Store& store) {
  return store::load_cached_list<SectionWire>(store, "floor:sections");
}

Result<std::vector<TableWire>> load_floor_tables(store::Store& store) {
  return store::load_cached_list<TableWire>(store, "floor:tables");
}

}  // namespace velto::tables
