/*
 * Finds the terminal's pointers with one prefix scan, then either follows each to its ledger row
 * or deletes those naming a given till.
 */
#include "core/till/device_tills.h"

#include <algorithm>

#include "core/till/current_till.h"

namespace velto::till {

namespace {
// Must match what device_till_key puts before the user id, or the scan misses the pointers.
constexpr std::string_view kPointerPrefix = "device_till:";
}  // namespace

std::vector<api::TillRecord> device_open_tills(store::Store& store) {
  std::vector<api::TillRecord> tills;
  auto pointers = store.kv_scan_prefix(kPointerPrefix);
  if (!pointers) return tills;
  for (const auto& [key, till_id] : *pointers) {
    auto record = load_ledger_till(store, till_id);
    if (record && record->status == "open") tills.push_back(std::move(*record));
  }
  // Text order is not time order across offsets: 09:00+03:00 sorts after 08:00Z although it is the
  // earlier instant.
  std::ranges::stable_sort(tills, {}, &api::TillRecord::opened_at);
  return tills;
}

Result<void> forget_till_pointers(store::Store& store, std::string_view till_id) {
  auto pointers = store.kv_scan_prefix(kPointerPrefix);
  if (!pointers) return fail(std::move(pointers.error()));
  for (const auto& [key, value] : *pointers) {
    if (value != till_id) continue;
    if (auto r = store.kv_delete(key); !r) return r;
  }
  return {};
}

}  // namespace velto::till
