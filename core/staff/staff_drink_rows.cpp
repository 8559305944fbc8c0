/*
 * Keeps the ledger's staff drinks in step with the server. Server rows are written or removed only
 * while the drink has no command of its own under way. When a sale that carries drinks is
 * acknowledged, its answer either prices them or, if it knows nothing of staff comps, leaves each
 * drink to be queued as a separate command. That work is first noted in the key-value table by
 * note_staff_drinks_due, then done by finish_staff_drink_replay, which drops the note.
 * finish_due_staff_drink_replays picks up the notes that are still there after a stop or a failed
 * write.
 */
#include "core/staff/staff_drink_rows.h"

#include <algorithm>
#include <tuple>

#include "api/models/queued_commands.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/ledger/staff_drink.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_pool.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"

namespace velto::staff {

namespace {

// Whether the drink's own command is still on its way (pending, in flight or dead).
Result<bool> drink_item_open(sqlite::Connection& conn, std::string_view id) {
  auto n = conn.query_one<std::int64_t>(
      "SELECT COUNT(*) FROM outbox WHERE entity_type='record_staff_drink' AND entity_id=?1 "
      "AND status IN ('pending','inflight','dead') AND status<>'acked'",
      id);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return *n > 0;
}

// A missing member and one that is no integer both read as 0, so a row without a comp counts as
// one with a comp of 0.
std::int64_t int_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m ? m->as_i64().value_or(0) : 0;
}

// A row that cannot be parsed still gives a view with its `pending` flag, so the drink stays in
// the day's list. Otherwise each field is read by itself, and a wrong type costs only that field.
StaffDrinkDayView day_view(std::string_view raw, bool pending) {
  StaffDrinkDayView view;
  view.pending = pending;
  auto parsed = json::parse(raw);
  if (!parsed || !parsed->is_object()) return view;
  const json::Value& row = *parsed;
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const json::Value* m = row.find(key);
    const std::string* s = m ? m->as_string() : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
  };
  view.id = text("id").value_or("");
  view.item_name = text("item_name").value_or("");
  view.size_label = text("size_label");
  if (const json::Value* q = row.find("quantity"); q && q->as_i64()) {
    // Values outside 32 bits are held at the nearest end, so 3000000000 shows as 2147483647 and
    // not as a negative number.
    view.quantity = static_cast<std::int32_t>(std::clamp<std::int64_t>(*q->as_i64(), INT32_MIN, INT32_MAX));
  }
  view.note = text("note").value_or("");
  if (const json::Value* o = row.find("overspent")) view.overspent = o->as_bool().value_or(false);
  view.recorded_at = text("recorded_at").value_or("");
  if (const json::Value* c = row.find("comp_minor"); c && c->as_i64()) view.comp_minor = *c->as_i64();
  if (const json::Value* e = row.find("extras_minor"); e && e->as_i64()) view.extras_minor = *e->as_i64();
  return view;
}

}  // namespace

// With a row this is an insert or update, without one a removal. Either is skipped, and still
// reported as success, while the drink's own command is open: the server's copy may not include
// that command yet and would replace newer local data.
Result<void> apply_server_staff_drink(ledger::LedgerConn db, std::string_view type, std::string_view id,
                                      const std::optional<json::Value>& row) {
  if (type != store::row::staff_drink) return {};
  if (row) {
    const json::Value* rid = row->find("id");
    const std::string* text = rid ? rid->as_string() : nullptr;
    // Without an id there is no drink to look up, so the row is passed over and is not treated as
    // an error.
    if (text == nullptr || text->empty()) return {};
    auto open = drink_item_open(db.conn, *text);
    if (!open) return fail(std::move(open.error()));
    if (*open) return {};
    return ledger::upsert_staff_drink_row(db, *row, "server");
  }
  auto open = drink_item_open(db.conn, id);
  if (!open) return fail(std::move(open.error()));
  if (*open) return {};
  // Rows with origin "local" are left in place; a removal on the server takes away only copies
  // that came from elsewhere.
  auto r = db.conn.execute("DELETE FROM ledger_staff_drinks WHERE id=?1 AND origin<>'local'", id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// Keeps three outcomes apart: a store failure is an error, a missing or unparsable row is an empty
// optional, and anything else is the parsed row.
Result<std::optional<json::Value>> read_staff_drink_row(sqlite::Connection& conn, std::string_view id) {
  auto raw = conn.query_optional<std::string>("SELECT raw FROM ledger_staff_drinks WHERE id=?1", id);
  if (!raw) return fail(sqlite::to_velto_error(raw.error()));
  if (!*raw) return std::optional<json::Value>();
  auto parsed = json::parse(**raw);
  if (!parsed) return std::optional<json::Value>();
  return std::optional<json::Value>(std::move(*parsed));
}

Result<std::vector<StaffDrinkDayView>> staff_drinks_today(const StaffEnv& env) {
  auto branch = env.cart.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::string date = business_date_of(env.cart.store, env.now());
  std::vector<StaffDrinkDayView> views;
  {
    // The lock covers the query and the reading of its rows; sorting happens after it is given
    // back.
    auto locked = env.cart.store.store_lock();
    // A drink is pending while its own command is open or while the order it belongs to is, since
    // a drink marked in a sale travels with that sale. The CASE turns an invalid `raw` into NULL:
    // json_extract raises an error on malformed JSON, and one bad row would then fail the whole
    // list.
    auto rows = locked.conn().query_all<std::string, std::int64_t>(
        "SELECT d.raw, EXISTS(SELECT 1 FROM outbox o WHERE o.status IN ('pending','inflight','dead') AND o.status<>'acked' AND "
        "((o.entity_type='record_staff_drink' AND o.entity_id=d.id) OR "
        "(o.entity_type='order' AND o.entity_id=json_extract(CASE WHEN json_valid(d.raw) THEN d.raw END,'$.order_id')))) "
        "FROM ledger_staff_drinks d WHERE d.branch_id=?1 AND d.business_date=?2",
        *branch, date);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (const auto& [raw, pending] : *rows) views.push_back(day_view(raw, pending != 0));
  }
  // Times are compared as instants and not as text, because their offsets can differ:
  // "12:00:00+02:00" is earlier than "11:00:00Z" although it sorts after it as a string.
  auto instant = [](const StaffDrinkDayView& v) {
    auto t = DateTime::parse_rfc3339(v.recorded_at);
    return t ? std::optional<std::tuple<std::int64_t, std::uint32_t>>(std::tuple(t->unix_seconds, t->nanos))
             : std::nullopt;
  };
  std::stable_sort(views.begin(), views.end(), [&](const StaffDrinkDayView& a, const StaffDrinkDayView& b) {
    const auto ta = instant(a);
    const auto tb = instant(b);
    if (ta != tb) return ta < tb;  // an unreadable time (none) comes first
    // Drinks recorded at the same instant are ordered by id, so the list does not depend on the
    // order in which the query returns them.
    return a.id < b.id;
  });
  return views;
}

namespace {

// One key for each sale, so a sale has at most one note.
std::string due_key(std::string_view item_id) { return std::string(kDrinksDuePrefix) + std::string(item_id); }

// Whether a sale's answer leaves work for its staff drinks. Most sales carry none: their payload
// (written by this terminal, keys as plain text) is not read a second time after its replay body.
bool leaves_drink_work(const store::OutboxEntry& item, const json::Value& answer) {
  if (item.op_type != store::op::create_order || item.payload.find("\"staff_drink\"") == std::string::npos) return false;
  const json::Value* items = answer.find("items");
  const json::Array* lines = items ? items->as_array() : nullptr;
  return lines != nullptr && !lines->empty();
}

// The drinks of an acknowledged sale take the server's answer. True when everything there was to
// do is done (also when there was nothing); false when a write failed and the work is still due.
// Running it again after it was done, whole or in part, changes nothing further.
bool price_drinks(store::Store& store, obs::EventLogRing& log, std::string_view device_id,
                  const store::OutboxEntry& item, const json::Value& answer) {
  if (!leaves_drink_work(item, answer)) return true;
  auto command = api::decode_create_order_payload(item.payload);
  // A payload that does not decode will not do so later either, so the work counts as done and its
  // note can go.
  if (!command) return true;
  std::vector<std::string> drinks;
  for (const api::OrderItemInput& line : command->request.items) {
    if (line.staff_drink.has_value()) drinks.push_back(line.staff_drink.value().id.to_string());
  }
  if (drinks.empty()) return true;
  const json::Array& lines = *answer.find("items")->as_array();
  const json::Value* answer_id = answer.find("id");
  // An answer without an id leaves the sale's own outbox id as the order id.
  const std::string order_id =
      answer_id && answer_id->as_string() ? *answer_id->as_string() : item.id;
  const std::vector<std::string> views = store::views_for_op_type(store::op::record_staff_drink);
  bool done = true;

  // One line with "staff_comp_minor" is enough to take the whole answer as priced. Drinks that
  // have no line of their own in it are then skipped and are not queued separately.
  const bool priced = std::any_of(lines.begin(), lines.end(),
                                  [](const json::Value& l) { return l.find("staff_comp_minor") != nullptr; });
  if (priced) {
    for (const std::string& drink : drinks) {
      const auto line = std::find_if(lines.begin(), lines.end(), [&](const json::Value& l) {
        const json::Value* id = l.find("staff_drink_id");
        return id && id->as_string() && *id->as_string() == drink;
      });
      if (line == lines.end()) continue;
      const std::int64_t comp = int_member(*line, "staff_comp_minor");
      // Each drink has its own transaction. If one fails, the others keep their result, and `done`
      // turns false so that the caller keeps the note and the work is repeated.
      auto written = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& changed) -> Result<void> {
        auto row = read_staff_drink_row(locked.conn(), drink);
        if (!row) return fail(std::move(row.error()));
        if (!*row) return {};
        json::Value& r = **row;
        // Priced already (the work is being done again after a stop): the comp it took stays.
        const json::Value* priced_for = r.find("order_id");
        // Both the order and the comp must match. A drink that matches is left unwritten, and
        // `changed` stays empty for it.
        if (priced_for && priced_for->as_string() && *priced_for->as_string() == order_id &&
            int_member(r, "comp_minor") == comp) {
          return {};
        }
        const std::int64_t old_comp = int_member(r, "comp_minor");
        const std::int64_t old_extras = int_member(r, "extras_minor");
        std::int64_t extras = 0;
        // The sum of comp and extras is kept while the comp moves to the server's figure: a comp
        // of 300 with extras of 50 and a server comp of 250 gives extras of 100. A server comp of
        // 400 would give -50, which is stored as 0, and so is a sum that overflows.
        if (__builtin_add_overflow(old_extras, old_comp, &extras) || __builtin_sub_overflow(extras, comp, &extras)) {
          extras = 0;
        }
        r.set("comp_minor", json::Value(comp));
        r.set("extras_minor", json::Value(std::max<std::int64_t>(extras, 0)));
        r.set("order_id", json::Value(order_id));
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        // The row stays marked "local", so the delete in apply_server_staff_drink passes over it.
        if (auto w = ledger::upsert_staff_drink_row(db, r, "local"); !w) return w;
        changed = views;
        return {};
      });
      if (!written) done = false;
    }
    return done;
  }

  // The sale's approval may have been given for something else. It goes along with the drinks only
  // when it names the staff drink capability; otherwise their commands carry null.
  const std::optional<json::Value> approval = [&]() -> std::optional<json::Value> {
    if (!command->approval) return std::nullopt;
    const json::Value* cap = command->approval->find("capability");
    if (cap && cap->as_string() && *cap->as_string() == kStaffDrinkCapability) return *command->approval;
    return std::nullopt;
  }();
  for (const std::string& drink : drinks) {
    // Read, change and write in one transaction: a copy the pull or a peer writes meanwhile is
    // never overwritten with what was read before it.
    auto written = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& changed) -> Result<void> {
      // The same form of id that record_staff_drink uses, so a drink has one outbox item whichever
      // way it was queued.
      const std::string queued_id = std::string(kStaffDrinkItemPrefix) + drink;
      // Queued already (the work is being done again after a stop): the drink is on its way.
      auto queued_before = locked.conn().query_optional<std::int64_t>("SELECT seq FROM outbox WHERE id=?1", queued_id);
      if (!queued_before) return fail(sqlite::to_velto_error(queued_before.error()));
      if (*queued_before) return {};
      auto row = read_staff_drink_row(locked.conn(), drink);
      if (!row) return fail(std::move(row.error()));
      if (!*row || !(*row)->is_object()) return {};
      json::Value& r = **row;
      // Set before the copy is made, so the stored row and the request both name the order.
      r.set("order_id", json::Value(order_id));
      json::Value request = r;
      // The first two are the row's own keys, which record_staff_drink keeps out of its request
      // too; the other two hold the pricing, which is not part of the command either.
      for (const char* key : {"business_date", "overspent_on_replay", "comp_minor", "extras_minor"}) {
        request.as_object()->erase(key);
      }
      store::NewOutboxEntry queued;
      queued.id = queued_id;
      queued.op_type = std::string(store::op::record_staff_drink);
      queued.idempotency_key = queued.id;
      queued.payload = write_command_payload(request, approval ? *approval : json::Value());
      const json::Value* at = r.find("recorded_at");
      // The command is dated by the drink and not by the moment of this replay. The sale's time
      // stands in when the row has none.
      queued.event_at = at && at->as_string() ? *at->as_string() : item.event_at;
      // User, clock offset and till come from the sale, so the drink is booked to whoever made it
      // even if someone else is signed in by the time the answer arrives.
      queued.user_id = item.user_id;
      queued.clock_offset_ms = item.clock_offset_ms;
      queued.till_id = item.till_id;
      queued.device_id = std::string(device_id);
      queued.entity_type = std::string(store::op::record_staff_drink);
      queued.entity_id = drink;
      const ledger::LedgerConn db{locked.conn(), locked.clock()};
      if (auto q = ledger::queue_staff_drink_op(db, queued, r); !q) return fail(std::move(q.error()));
      changed = views;
      return {};
    });
    if (!written) done = false;
  }
  // Marked under the outbox id and under the server's order id, so staff_pool_note finds the mark
  // by either. Without an id in the answer both are the same key.
  if (!store.kv_set(std::string(kOldServerPrefix) + item.id, "1")) done = false;
  if (!store.kv_set(std::string(kOldServerPrefix) + order_id, "1")) done = false;
  log.append("warn", std::string(kOldServerWarning));
  return done;
}

// The note's text: the sale's fields that the work reads, and of the answer its id and each line's
// drink id and comp.
std::string due_note(const store::OutboxEntry& item, const json::Value& answer) {
  json::Object sale;
  sale.set("id", json::Value(item.id));
  sale.set("payload", json::Value(item.payload));
  sale.set("event_at", json::Value(item.event_at));
  // Absent values are left out, so read_due_note gives them back as absent and not as "" or 0.
  if (item.user_id) sale.set("user_id", json::Value(*item.user_id));
  if (item.clock_offset_ms) sale.set("clock_offset_ms", json::Value(*item.clock_offset_ms));
  if (item.till_id) sale.set("till_id", json::Value(*item.till_id));
  json::Array lines;
  for (const json::Value& l : *answer.find("items")->as_array()) {
    json::Object kept;
    for (const char* key : {"staff_drink_id", "staff_comp_minor"}) {
      if (const json::Value* m = l.find(key)) kept.set(key, *m);
    }
    // A line with neither key is kept as an empty object. The array must stay non-empty, because
    // leaves_drink_work tests it again when the note is read back, and an empty one would make
    // unfinished work look done.
    lines.emplace_back(std::move(kept));
  }
  json::Object reply;
  if (const json::Value* id = answer.find("id")) reply.set("id", *id);
  reply.set("items", json::Value(std::move(lines)));
  json::Object note;
  note.set("sale", json::Value(std::move(sale)));
  note.set("answer", json::Value(std::move(reply)));
  return json::to_string(json::Value(std::move(note)));
}

// The sale and the answer a note holds; none when it does not read.
std::optional<std::pair<store::OutboxEntry, json::Value>> read_due_note(std::string_view text) {
  auto note = json::parse(text);
  if (!note || !note->is_object()) return std::nullopt;
  const json::Value* sale = note->find("sale");
  const json::Value* answer = note->find("answer");
  if (sale == nullptr || !sale->is_object() || answer == nullptr || !answer->is_object()) return std::nullopt;
  auto text_of = [&](std::string_view key) -> std::optional<std::string> {
    const json::Value* m = sale->find(key);
    return m && m->as_string() ? std::optional<std::string>(*m->as_string()) : std::nullopt;
  };
  store::OutboxEntry item;
  // The note does not store the type. It has to be set here, because leaves_drink_work turns away
  // anything that is not a sale.
  item.op_type = store::op::create_order;
  auto id = text_of("id");
  auto payload = text_of("payload");
  if (!id || !payload) return std::nullopt;
  item.id = std::move(*id);
  item.payload = std::move(*payload);
  item.event_at = text_of("event_at").value_or("");
  item.user_id = text_of("user_id");
  item.till_id = text_of("till_id");
  if (const json::Value* offset = sale->find("clock_offset_ms")) item.clock_offset_ms = offset->as_i64();
  return std::pair(std::move(item), *answer);
}

}  // namespace

// Writes through the caller's locked connection, so the note is committed or rolled back with the
// transaction the caller has open there. A stop right after that commit then still leaves a record
// of the work.
Result<void> note_staff_drinks_due(const store::StoreLock& locked, const store::OutboxEntry& item,
                                   const json::Value& answer) {
  if (!leaves_drink_work(item, answer)) return {};
  return store::kv_set_on(locked.conn(), due_key(item.id), due_note(item, answer), locked.store().now_stamp());
}

void finish_staff_drink_replay(store::Store& store, obs::EventLogRing& log, std::string_view device_id,
                               const store::OutboxEntry& item, const json::Value& answer) {
  // A sale that leaves no drink work had nothing noted in its answer's commit (note_staff_drinks_due),
  // and an item is acknowledged once: there is no note to remove.
  if (!leaves_drink_work(item, answer)) return;
  // The note goes only after the work is done. If the delete fails, a later pass repeats the work,
  // which changes nothing further.
  if (price_drinks(store, log, device_id, item, answer)) (void)store.kv_delete(due_key(item.id));
}

void finish_due_staff_drink_replays(store::Store& store, obs::EventLogRing& log, std::string_view device_id) {
  // The notes' keys as one range of the key index (the prefix ends in ':', the next byte is ';'),
  // so a pass reads no other entry.
  std::string past = std::string(kDrinksDuePrefix);
  past.back() = ';';
  // The notes are copied out and the lock is given back when the lambda returns, since
  // price_drinks opens store transactions of its own for each drink.
  auto due = [&] {
    auto locked = store.store_lock();
    return locked.conn().query_all<std::string, std::string>("SELECT k, v FROM kv WHERE k >= ?1 AND k < ?2 ORDER BY k",
                                                             kDrinksDuePrefix, past);
  }();
  // If the notes cannot be read, they all stay where they are for a later pass.
  if (!due) return;
  for (const auto& [key, text] : *due) {
    auto note = read_due_note(text);
    // A note that does not read can never be done.
    if (!note || price_drinks(store, log, device_id, note->first, note->second)) (void)store.kv_delete(key);
  }
}

// Tells whether price_drinks marked this order as answered without staff comps. A missing mark, an
// empty one and a failed read all give no text, so a store error does not reach the caller.
std::optional<std::string> staff_pool_note(store::Store& store, std::string_view order_id, std::string_view locale) {
  auto value = store.kv_get(std::string(kOldServerPrefix) + std::string(order_id));
  if (!value || !*value || (*value)->empty()) return std::nullopt;
  return text::catalog_lookup(locale, "staff_pool.old_server");
}

}  // namespace velto::staff
