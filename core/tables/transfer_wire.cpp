/*
 * Turns pulled JSON rows into transfers, and reads and writes the mirror list under one kv key.
 * The StoreLock overloads let a caller load, change and store the list under one held lock; with
 * the Store overloads a load and a later store are two separate steps, and another writer can come
 * between them.
 */
#include "core/tables/transfer_wire.h"

#include "core/store/cached_list.h"

namespace velto::tables {

namespace {
constexpr std::string_view kMirrorKey = "transfers:mirror";
}  // namespace

std::vector<TransferWire> read_pulled_transfers(std::span<const json::Value> rows) {
  std::vector<TransferWire> out;
  out.reserve(rows.size());
  for (const json::Value& row : rows) {
    auto read = json::from_value<TransferWire>(row);
    if (read) out.push_back(std::move(*read));
  }
  return out;
}

Result<std::vector<TransferWire>> load_transfer_mirror(store::Store& store) {
  return store::load_cached_list<TransferWire>(store, kMirrorKey);
}

Result<void> store_transfer_mirror(store::Store& store, const std::vector<TransferWire>& transfers) {
  return store.kv_set(kMirrorKey, json::to_json(transfers));
}

Result<std::vector<TransferWire>> load_transfer_mirror(const store::StoreLock& locked) {
  return store::load_cached_list<TransferWire>(locked, kMirrorKey);
}

Result<void> store_transfer_mirror(const store::StoreLock& locked, const std::vector<TransferWire>& transfers) {
  return store::store_cached_list(locked, kMirrorKey, transfers);
}

}  // namespace velto::tables

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::tables {
// Counts the fields listed in json_fields, so adding or dropping one there stops the build until
// this number is changed too.
static_assert(json::field_count<TransferWire>() == 12);
}  // namespace velto::tables
