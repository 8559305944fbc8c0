/*
 * Reads JSON records out of the attendance mirror tables and works out from them which time zone
 * attendance times are shown in. The zone search takes the signed-in id from the session, copies
 * the branch and person records under the store lock, then searches the copies with the lock
 * released. Records are loosely shaped JSON, so a field that is missing or of another type counts
 * as absent and the search moves on to its next choice.
 */
#include "core/staff/wenra_mirror.h"

#include <array>
#include <string_view>

#include "base/json/reader.h"
#include "base/sqlite/db_error.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::staff {

namespace {

// One statement per table, by the enumeration: no table name is ever built from text.
constexpr std::array<std::string_view, 19> kSelects = {
    "SELECT data FROM wenra_branches ORDER BY rowid",    "SELECT data FROM wenra_people ORDER BY rowid",
    "SELECT data FROM wenra_work_shifts ORDER BY rowid", "SELECT data FROM wenra_roster ORDER BY rowid",
    "SELECT data FROM wenra_open_shifts ORDER BY rowid", "SELECT data FROM wenra_holidays ORDER BY rowid",
    "SELECT data FROM wenra_attendance ORDER BY rowid",  "SELECT data FROM wenra_requests ORDER BY rowid",
    "SELECT data FROM wenra_swaps ORDER BY rowid",       "SELECT data FROM wenra_advances ORDER BY rowid",
    "SELECT data FROM wenra_flags ORDER BY rowid",       "SELECT data FROM wenra_adjustments ORDER BY rowid",
    "SELECT data FROM wenra_expenses ORDER BY rowid",    "SELECT data FROM wenra_notifications ORDER BY rowid",
    "SELECT data FROM wenra_preview ORDER BY rowid",     "SELECT data FROM wenra_payslips ORDER BY rowid",
    "SELECT data FROM wenra_periods ORDER BY rowid",     "SELECT data FROM wenra_suggestions ORDER BY rowid",
    "SELECT data FROM wenra_coverable ORDER BY rowid",
};

// An absent field, one that is not text and an empty text all give "", so callers can't tell them
// apart.
std::string text_of(const json::Value& record, std::string_view key) {
  const json::Value* v = record.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? *s : std::string();
}

// Nothing when the name is missing, is not text or is unknown to the zone lookup; the caller
// treats all three alike.
std::optional<TimeZone> zone_of(const json::Value& branch) {
  const json::Value* v = branch.find("timezone");
  const std::string* name = v ? v->as_string() : nullptr;
  return name ? TimeZone::locate(*name) : std::nullopt;
}

}  // namespace

Result<std::vector<json::Value>> read_mirror_rows(sqlite::Connection& conn, MirrorTable table) {
  // The enumerator's value is the index into kSelects, so the two must keep one order: people is 1
  // and picks the second statement. A table added to one has to be added at the same place in the
  // other.
  auto st = conn.prepare_cached(kSelects[static_cast<std::size_t>(table)]);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  std::vector<json::Value> rows;
  for (;;) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) return rows;
    auto data = st->column_optional_text(0);
    // An unreadable value costs just this row, whereas a failed step above ends the whole read.
    if (!data || !*data) continue;
    if (auto parsed = json::parse(**data)) rows.push_back(std::move(*parsed));
  }
}

Result<std::string> signed_in_user_id(const session::SessionSlot& session) {
  // A session with an empty user id counts as signed out.
  auto snap = session.snapshot();
  if (!snap || snap->user_id.empty()) return fail(VeltoError::unauthenticated("sign in again"));
  return snap->user_id;
}

TimeZone attendance_time_zone(store::Store& store, const session::SessionSlot& session) {
  // Signed out, this is "", which equals the id text_of gives for a person record without one.
  const std::string me = signed_in_user_id(session).value_or(std::string());
  std::vector<json::Value> branches;
  std::vector<json::Value> people;
  {
    auto locked = store.store_lock();
    auto b = read_mirror_rows(locked.conn(), MirrorTable::branches);
    auto p = read_mirror_rows(locked.conn(), MirrorTable::people);
    // Both reads must succeed: if one fails, the other's rows are dropped too and the search ends
    // at the default zone.
    if (b && p) {
      branches = std::move(*b);
      people = std::move(*p);
    }
  }
  std::vector<std::string> branch_ids;
  for (const json::Value& person : people) {
    if (text_of(person, "employee_id") != me) continue;
    if (const json::Value* ids = person.find("branch_ids")) branch_ids = text_items(*ids);
    // The first matching person by rowid decides, even when that record has no branch ids.
    break;
  }
  for (const std::string& id : branch_ids) {
    for (const json::Value& branch : branches) {
      const json::Value* v = branch.find("id");
      const std::string* s = v ? v->as_string() : nullptr;
      if (!s || *s != id) continue;
      if (auto zone = zone_of(branch)) return *zone;
      // The branch was found but has no known zone, so go on to the person's next branch id.
      break;
    }
  }
  // Just the first record is tried here; a later branch with a known zone is not looked for.
  if (!branches.empty()) {
    if (auto zone = zone_of(branches.front())) return *zone;
  }
  return *TimeZone::locate("Africa/Cairo");
}

std::vector<std::string> text_items(const json::Value& array) {
  std::vector<std::string> out;
  if (const json::Array* items = array.as_array()) {
    for (const json::Value& item : *items) {
      // Other elements are dropped without a gap: ["b3",7,"b2"] gives b3 and b2.
      if (const std::string* s = item.as_string()) out.push_back(*s);
    }
  }
  return out;
}

}  // namespace velto::staff
