// The floor plan the floor screens show: the branch's sections and, for every active table, where
// it stands, its state, the held order on it, its next booking and, when seated, since when and for
// how many guests. Built from the three floor caches (core/tables/) and this terminal's LAN device
// id; reads no ledger table and calls no server.
//
// Per active table, in the cached order (inactive tables are left out, even with a held order):
// - its held order is the first held-mirror entry with status exactly "held" or "resumed" whose
//   `table_id` equals the table's id ("draft" and the closed words never match);
// - `started_at` is the held order's `created_at`, else the table's `seated_at` whatever its status;
// - `held_elsewhere`: the held order is "resumed" and claimed by no terminal or another one;
// - the booking fields come from `next_booking` (all absent without one; its end is not carried);
// - `seated_at` only when the status is exactly "seated"; `party_size` only then and above 0.
// Sections are ordered by `ordering`, then name bytes (stable).
//
// Failures: a failed cache read is that read's error; no partial layout. A missing or unreadable
// cache is an empty list, no failure. The caches are read one after another, each under the store
// lock for its one statement, so a change between them can make a held order and its table
// disagree for one call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"
#include "core/tables/floor_plan.h"

namespace velto::ledger_ops {

struct FloorSectionInfo {
  std::string id;
  std::string name;
  std::int32_t ordering = 0;
  std::int32_t canvas_w = 0;
  std::int32_t canvas_h = 0;

  bool operator==(const FloorSectionInfo&) const = default;
};

// One active table (fields in bridge order): the cached table's place (tables::TableWire), then
// what the floor shows of it, then its seating.
struct FloorTableStateView {
  VELTO_FLOOR_TABLE_PLACE(VELTO_FLOOR_TABLE_MEMBER)
  std::optional<std::string> held_order_id;
  std::optional<std::string> held_order_name;
  std::optional<std::string> started_at;
  bool held_elsewhere = false;
  std::optional<std::string> booking_id;
  std::optional<std::string> booking_guest_name;
  std::optional<std::int32_t> booking_party_size;
  std::optional<std::string> booking_starts_at;
  std::optional<std::string> booking_held_from;
  std::optional<std::string> booking_status;
  VELTO_FLOOR_TABLE_SEATING(VELTO_FLOOR_TABLE_MEMBER)

  bool operator==(const FloorTableStateView&) const = default;
};

struct FloorLayoutView {
  std::vector<FloorSectionInfo> sections;
  std::vector<FloorTableStateView> tables;

  bool operator==(const FloorLayoutView&) const = default;
};

// `lan_device_id` is this terminal's (Core::lan_device_id).
Result<FloorLayoutView> floor_layout_view(store::Store& store, std::string_view lan_device_id);

// The tables of the layout whose status is "seated".
std::int64_t seated_table_count(const FloorLayoutView& layout);

}  // namespace velto::ledger_ops
