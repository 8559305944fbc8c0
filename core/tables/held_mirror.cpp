/*
 * Reads the stored "held:mirror" list into typed held orders through the shared cached-list
 * loader.
 */
#include "core/tables/held_mirror.h"

#include "core/tables/cached_list.h"

namespace velto::tables {

Result<std::vector<HeldWire>> load_held_mirror(store::Store& store) {
  return load_cached_list<HeldWire>(store, "held:mirror");
}

}  // namespace velto::tables
