/*
 * Writes staff drink rows, alone or together with the outbox entry that reports the drink. The
 * columns are drawn from the record, while raw keeps the record itself, so a shortened date or
 * adjusted quantity changes only the column.
 */
#include "core/ledger/staff_drink.h"

#include "base/json/writer.h"
#include "core/store/kv.h"

namespace velto::ledger {

namespace {

std::int64_t drink_quantity(const json::Value& drink) {
  const json::Value* q = drink.find("quantity");
  if (q == nullptr) return 1;
  // A quantity held as text, such as "2", counts as one drink.
  if (!q->is_i64()) return 1;
  const std::int64_t v = *q->as_i64();
  return v < 0 ? 0 : v;
}

}  // namespace

// For "2024-07-15T21:40", byte 10 is "T", so the date is cut to "2024-07-15". A text of exactly 10
// bytes is kept, as is a longer one whose byte 10 continues a character.
Result<void> upsert_staff_drink_row(LedgerConn db, const json::Value& drink, std::string_view origin) {
  const auto id = json_text(drink, "id");
  const auto branch_id = json_text(drink, "branch_id");
  auto business_date = json_text(drink, "business_date");
  if (!id || !branch_id || !business_date) return {};
  // The date of a date-time text; a cut inside a multi-byte character would leave broken text.
  if (business_date->size() > 10 && (static_cast<unsigned char>((*business_date)[10]) & 0xC0) != 0x80)
    business_date = business_date->substr(0, 10);
  auto r = db.conn.execute(
      "INSERT INTO ledger_staff_drinks(id, branch_id, business_date, quantity, recorded_at, raw, origin, local_updated_at)\n"
      "         VALUES(?1,?2,?3,?4,?5,?6,?7,?8)\n"
      "         ON CONFLICT(id) DO UPDATE SET branch_id=excluded.branch_id, business_date=excluded.business_date,\n"
      "           quantity=excluded.quantity, recorded_at=excluded.recorded_at, raw=excluded.raw,\n"
      "           origin=excluded.origin, local_updated_at=excluded.local_updated_at",
      *id, *branch_id, *business_date, drink_quantity(drink), json_text(drink, "recorded_at").value_or(""),
      json::to_string(drink), origin, db.now_ms());
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<std::int64_t> queue_staff_drink_op(LedgerConn db, const store::NewOutboxEntry& item, const json::Value& drink) {
  auto seq = store::outbox_insert(db.conn, item, store::utc_stamp(db.clock));
  if (!seq) return seq;
  // Runs only after the item is queued, so a failed insert writes no row.
  if (auto r = upsert_staff_drink_row(db, drink, "local"); !r) return fail(std::move(r.error()));
  return seq;
}

}  // namespace velto::ledger
