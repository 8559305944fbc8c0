/*
 * Edits the cached floor for staff commands and lays waiting commands back over a floor that has
 * been replaced. Each table command goes through table_command, which loads the tables, edits
 * them, stores them and queues the outbox item inside one store transaction; seat_booking runs its
 * own, because it must first look for an open item under its fixed key. The queued payloads are
 * read again by apply_pending_floor_ops, so what a command writes into its request decides how it
 * is re-applied later. Functions that take a StoreLock work inside the caller's transaction, the
 * others open one. A peer's notice is written only after its time has been compared with the
 * table's seating and with this terminal's waiting commands.
 */
#include "core/tables/floor_commands.h"

#include <array>
#include <limits>
#include <unordered_map>

#include "api/models/floor_commands.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/store/cached_list.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"

namespace velto::tables {

namespace {

// The fresh v4 on every call keeps two holds of one table apart, so the second is queued as well.
// The prefix must bring its own colon: "table-hold:" and "T" give "table-hold:T:" followed by the
// 36 characters of the UUID.
std::string key_with_uuid(std::string_view prefix, std::string_view id) {
  std::string key(prefix);
  key += id;
  key += ':';
  Uuid::v4().append_to(key);
  return key;
}

// Runs inside the caller's transaction. The sequence number is dropped because callers need only
// success or failure; a failure must be passed on, so that the cache edit made before it is not
// committed alone.
Result<void> queue_table_op(const store::StoreLock& locked, const FloorActor& actor, std::string_view op_type,
                            std::string_view prefix, std::string_view table_id, json::Value request,
                            std::vector<std::string>& views) {
  const std::string payload = json::to_json(api::TableStateCommand{std::string(table_id), std::move(request)});
  auto seq = queue_floor_op(locked, actor, op_type, key_with_uuid(prefix, table_id), payload, views);
  if (!seq) return fail(std::move(seq.error()));
  return {};
}

// One table command: the status edit, then its item, in one transaction.
Result<void> table_command(store::Store& store, const FloorActor& actor, std::string_view table_id,
                           std::string_view status, std::optional<std::int32_t> covers, std::string_view op_type,
                           std::string_view prefix, json::Value request) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    bool changed = apply_table_status(*tables, table_id, status, actor.now);
    // apply_party_size stands left of the `||` so that it runs even when the status edit has
    // already reported a change; the other way round, the short circuit would skip the size.
    if (covers) changed = apply_party_size(*tables, table_id, *covers) || changed;
    // With no change reported the cache write is skipped, but the table's note and the command
    // below still go out.
    if (changed) {
      if (auto r = store_floor_tables(locked, *tables); !r) return r;
    }
    views.push_back(table_status_note(table_id, actor.now));
    return queue_table_op(locked, actor, op_type, prefix, table_id, std::move(request), views);
  });
}

// Read in the bookings pass of apply_pending_floor_ops, whose `else` takes every type other than
// seat_booking for a no-show; a type added here needs a branch of its own there.
constexpr std::array<std::string_view, 2> kBookingOps = {store::op::seat_booking, store::op::no_show_booking};
// The same holds for the tables pass, where the last `else` stands for clear_table. The SQL in
// later_local_command names these three types separately and has to be kept in step.
constexpr std::array<std::string_view, 3> kTableOps = {store::op::hold_table, store::op::release_table,
                                                       store::op::clear_table};

}  // namespace

Result<void> seat_table(store::Store& store, const FloorActor& actor, std::string_view table_id,
                        std::optional<std::int32_t> covers) {
  json::Object request;
  // covers 0 is left out of the request, yet table_command still hands it to apply_party_size for
  // the cache.
  if (covers && *covers >= 1) request.set("party_size", json::Value(*covers));
  // Kept in the request because the tables pass reads it back to restore the seated clock after a
  // refresh.
  request.set("seated_at", json::Value(actor.now));
  return table_command(store, actor, table_id, "seated", covers, store::op::hold_table, "table-hold:",
                       json::Value(std::move(request)));
}

Result<void> clear_table(store::Store& store, const FloorActor& actor, std::string_view table_id) {
  return table_command(store, actor, table_id, "free", std::nullopt, store::op::clear_table, "table-clear:",
                       json::Object{});
}

Result<void> unseat_table(store::Store& store, const FloorActor& actor, std::string_view table_id) {
  json::Object request;
  // Only a JSON true makes a re-applied release "dirty", so this false keeps the table "free"
  // after a refresh, in line with the cache edit made now.
  request.set("bus", json::Value(false));
  return table_command(store, actor, table_id, "free", std::nullopt, store::op::release_table, "table-release:",
                       json::Value(std::move(request)));
}

Result<void> seat_booking(store::Store& store, const FloorActor& actor, std::string_view booking_id,
                          const std::optional<std::string>& table_id, std::optional<std::int32_t> party_size) {
  json::Object request;
  if (table_id) request.set("table_ids", json::Value(json::Array{json::Value(*table_id)}));
  const std::string key = "booking-seat:" + std::string(booking_id);
  // Built before the transaction so that it can be compared as text with the open item's payload.
  // The party size is not part of it: a repeat for the same table with another size counts as the
  // same request.
  const std::string payload =
      json::to_json(api::SeatBookingCommand{std::string(booking_id), json::Value(std::move(request))});
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    // The item's id is the booking's: a second seating elsewhere would be dropped by the outbox
    // while the first one waits, and the server would never hear of the table staff chose.
    auto open = store::outbox_open_payload_of(locked, key);
    if (!open) return fail(std::move(open.error()));
    // Two layers are unwrapped: `*open` is empty when no item is open under the key, `**open` is
    // that item's payload. Seated first at T and then at no table, the requests are
    // {"table_ids":["T"]} and {}, which differ, so the second is refused before the cache is
    // loaded.
    if (*open && **open != payload) {
      return fail(VeltoError::validation("booking_id", "this booking was already seated at another table"));
    }
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    // Works by booking, not by table: every table whose hint names this booking is marked, also
    // when no table was chosen.
    apply_booking_status(*tables, booking_id, "seated");
    if (table_id) {
      apply_table_status(*tables, *table_id, "seated", actor.now);
      if (party_size) apply_party_size(*tables, *table_id, *party_size);
      views.push_back(table_status_note(*table_id, actor.now));
    }
    if (auto r = store_floor_tables(locked, *tables); !r) return r;
    auto seq = queue_floor_op(locked, actor, store::op::seat_booking, key, payload, views);
    if (!seq) return fail(std::move(seq.error()));
    return {};
  });
}

Result<void> set_mirrored_table_status(store::Store& store, std::string_view table_id, std::string_view status,
                                       std::string_view now) {
  // The match is exact, so "Free" is refused, and it is made before any transaction is opened.
  if (status != "seated" && status != "dirty" && status != "free" && status != "held") {
    return fail(VeltoError::validation("status", "unknown table status"));
  }
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return set_cached_table_status(locked, table_id, status, now);
  });
}

// Changes only the list in memory; the caller stores it, under the same lock, or the result is
// lost.
void apply_pending_floor_ops(const store::StoreLock& locked, std::vector<TableWire>& tables, std::string_view now) {
  // A failed read here skips the bookings pass alone; the tables pass is still tried.
  if (auto items = store::outbox_pending_payloads_of_types(locked, kBookingOps)) {
    for (const auto& [op_type, payload] : *items) {
      if (op_type == store::op::seat_booking) {
        // The two booking types have different payloads, one with a request and one without, hence
        // the two decoders.
        if (auto cmd = api::decode_booking_op_payload(payload)) apply_booking_status(tables, cmd->booking_id, "seated");
      } else if (auto cmd = api::parse_booking_command(payload)) {
        apply_booking_status(tables, cmd->booking_id, "no_show");
      }
    }
  }
  auto items = store::outbox_pending_payloads_of_types(locked, kTableOps);
  if (!items || items->empty()) return;
  // The first table of each id, found once: a pass may carry hundreds of commands.
  std::unordered_map<std::string_view, TableWire*> by_id;
  by_id.reserve(tables.size());
  // The map holds views of the ids and pointers into the vector, so the list must not grow, shrink
  // or change an id while it is in use. try_emplace keeps the first table when an id occurs twice.
  for (auto& t : tables) by_id.try_emplace(t.id, &t);
  for (const auto& [op_type, payload] : *items) {
    auto cmd = api::decode_table_op_payload(payload);
    if (!cmd) continue;
    auto found = by_id.find(cmd->table_id);
    if (found == by_id.end()) continue;
    TableWire& table = *found->second;
    if (op_type == store::op::hold_table) {
      // The seating's own time: a re-applied hold must not restart the table's seated clock.
      const json::Value* at = cmd->request.find("seated_at");
      const std::string* seated_at = at ? at->as_string() : nullptr;
      // A hold made at 08:00 and re-applied at 12:30 seats the table at 08:00; without a
      // "seated_at" it is offered 12:30.
      set_table_status(table, "seated", seated_at ? std::string_view(*seated_at) : now);
    } else if (op_type == store::op::release_table) {
      const json::Value* bus = cmd->request.find("bus");
      // Comparing with a filled optional rejects a missing key, false and a value that is no
      // boolean alike, so the text "true" frees the table.
      const bool bussed = bus && bus->as_bool() == std::optional<bool>(true);
      set_table_status(table, bussed ? "dirty" : "free", now);
    } else {
      set_table_status(table, "free", now);
    }
  }
}

Result<void> reapply_pending_floor_ops(const store::StoreLock& locked, std::string_view now) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  apply_pending_floor_ops(locked, *tables, now);
  return store_floor_tables(locked, *tables);
}

void reapply_pending_floor_ops(store::Store& store, std::string_view now) {
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    auto r = reapply_pending_floor_ops(locked, now);
    // The view is named only when the rewrite succeeded. The transaction's outcome is dropped, so
    // callers cannot learn of a failure here.
    if (r) views.emplace_back(store::view::floor);
    return r;
  });
}

// The act's time is a separate argument because the table's own seated_at may be older, or absent
// once it is freed.
std::string table_status_notice(const TableWire& table, std::string_view at) {
  json::Object o;
  o.set("at", json::Value(std::string(at)));
  o.set("party_size", table.party_size ? json::Value(*table.party_size) : json::Value());
  o.set("seated_at", table.seated_at ? json::Value(*table.seated_at) : json::Value());
  o.set("status", json::Value(table.status));
  o.set("table_id", json::Value(table.id));
  return json::to_string(json::Value(std::move(o)));
}

namespace {

const std::string* notice_text(const json::Value& doc, std::string_view key) {
  const json::Value* v = doc.find(key);
  return v != nullptr ? v->as_string() : nullptr;
}

// Whether this terminal holds a table command for `table_id`, still to reach the service, made
// after `at`.
Result<bool> later_local_command(const store::StoreLock& locked, std::string_view table_id, const DateTime& at) {
  // The table's id sits inside the payload, so the query takes all waiting table commands and the
  // loop picks out this table's.
  auto items = locked.conn().query_all<std::string, std::string>(
      "SELECT payload, event_at FROM outbox WHERE op_type IN (?1, ?2, ?3) AND status IN ('pending', 'inflight')",
      store::op::hold_table, store::op::release_table, store::op::clear_table);
  if (!items) return fail(sqlite::to_velto_error(items.error()));
  for (const auto& [payload, event_at] : *items) {
    auto cmd = api::decode_table_op_payload(payload);
    if (!cmd || cmd->table_id != table_id) continue;
    auto made = DateTime::parse_rfc3339(event_at);
    // Times are compared parsed, not as text, and strictly: a command made at exactly `at` does
    // not hold the notice back. Nor does one whose event_at does not parse.
    if (made && *made > at) return true;
  }
  return false;
}

}  // namespace

// An error means the store failed; false means the notice was ignored and nothing was written.
Result<bool> apply_peer_table_status(const store::StoreLock& locked, std::string_view data) {
  auto doc = json::parse(data);
  if (!doc || !doc->is_object()) return false;
  const std::string* table_id = notice_text(*doc, "table_id");
  const std::string* status = notice_text(*doc, "status");
  const std::string* at_text = notice_text(*doc, "at");
  if (table_id == nullptr || status == nullptr || at_text == nullptr) return false;
  if (*status != "seated" && *status != "dirty" && *status != "free" && *status != "held") return false;
  auto at = DateTime::parse_rfc3339(*at_text);
  if (!at) return false;
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  TableWire* table = nullptr;
  for (TableWire& t : *tables) {
    if (t.id == *table_id) {
      table = &t;
      break;
    }
  }
  if (table == nullptr) return false;
  // Guards only a table seated here: seated at 12:05, it ignores a notice of 12:00 but takes one
  // of 12:05. A seated_at that does not parse skips this check, leaving the decision to the outbox
  // query below.
  if (table->status == "seated" && table->seated_at) {
    auto since = DateTime::parse_rfc3339(*table->seated_at);
    if (since && *since > *at) return false;
  }
  auto later = later_local_command(locked, *table_id, *at);
  if (!later) return fail(std::move(later.error()));
  if (*later) return false;
  const std::string* seated_at = notice_text(*doc, "seated_at");
  set_table_status(*table, *status, seated_at != nullptr ? std::string_view(*seated_at) : std::string_view(*at_text));
  if (*status == "seated") {
    const json::Value* size = doc->find("party_size");
    const std::optional<std::int64_t> n = size != nullptr ? size->as_i64() : std::nullopt;
    // The range is checked before narrowing to 32 bits: 2147483648 would not fit, so it is passed
    // over and the size stays as set_table_status left it.
    if (n && *n >= 1 && *n <= std::numeric_limits<std::int32_t>::max()) table->party_size = static_cast<std::int32_t>(*n);
  }
  if (auto w = store_floor_tables(locked, *tables); !w) return fail(std::move(w.error()));
  return true;
}

Result<void> rewrite_floor_caches(store::Store& store, std::string_view sections, std::string_view tables,
                                  std::string_view now) {
  // Both lists are decoded before the transaction opens, so one that does not read leaves both
  // cache entries as they were.
  auto s = decode_floor_sections(sections);
  if (!s) return fail(json::to_velto_error(s.error()));
  auto t = decode_floor_tables(tables);
  if (!t) return fail(json::to_velto_error(t.error()));
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    // Must come before the store below, or the cache would show the floor without the commands
    // still waiting.
    apply_pending_floor_ops(locked, *t, now);
    if (auto r = store::store_cached_list(locked, "floor:sections", *s); !r) return r;
    if (auto r = store_floor_tables(locked, *t); !r) return r;
    views.emplace_back(store::view::floor);
    return {};
  });
}

}  // namespace velto::tables
