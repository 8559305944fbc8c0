// The attendance module's mirror tables (made by the schema, written by nothing in this build)
// and the attendance time zone read from two of them.
//
// attendance_time_zone: the signed-in person's record in wenra_people (by "employee_id"), then
// the first of its "branch_ids" whose wenra_branches record has a known "timezone"; else the
// first branch record's zone when known; else Africa/Cairo. A failed read counts as empty tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/time/zone.h"

namespace velto::sqlite {
class Connection;
}  // namespace velto::sqlite
namespace velto::store {
class Store;
}  // namespace velto::store
namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::staff {

// The nineteen mirror tables, in the order the schema makes them.
enum class MirrorTable : std::uint8_t {
  branches,
  people,
  work_shifts,
  roster,
  open_shifts,
  holidays,
  attendance,
  requests,
  swaps,
  advances,
  flags,
  adjustments,
  expenses,
  notifications,
  preview,
  payslips,
  periods,
  suggestions,
  coverable,
};

// The parsed "data" of every row, by rowid; rows whose data is null, not text or not JSON are
// skipped. The caller holds the store lock. Fails with internal "db: ..." only.
Result<std::vector<json::Value>> read_mirror_rows(sqlite::Connection& conn, MirrorTable table);

// The signed-in person's id; unauthenticated "sign in again" when none.
Result<std::string> signed_in_user_id(const session::SessionSlot& session);

TimeZone attendance_time_zone(store::Store& store, const session::SessionSlot& session);

// The text elements of an array, in order; none for anything else.
std::vector<std::string> text_items(const json::Value& array);

}  // namespace velto::staff
