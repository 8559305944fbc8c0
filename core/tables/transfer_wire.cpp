#include "core/tables/transfer_wire.h"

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
  auto text = store.kv_get(kMirrorKey);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<TransferWire>();
  return json::from_json<std::vector<TransferWire>>(**text).value_or(std::vector<TransferWire>());
}

Result<void> store_transfer_mirror(store::Store& store, const std::vector<TransferWire>& transfers) {
  return store.kv_set(kMirrorKey, json::to_json(transfers));
}

}  // namespace velto::tables
