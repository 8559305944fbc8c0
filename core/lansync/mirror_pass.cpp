/*
 * Walks the undelivered outbox and records a copy of each LAN-carried command in the peer log,
 * returning how many were new. For each item, run rebuilds the command, derives its dedup key,
 * looks that key up in lan_log and, when it is absent, has entry_data shape the message data
 * before the entry is recorded. The store lock is taken in short stretches, because helpers called
 * in between take it for themselves. Items logged or found logged go into seen_, under mutex_, so
 * later passes step over them.
 */
#include "core/lansync/mirror_pass.h"

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/time/datetime.h"
#include "core/lansync/json_fields.h"
#include "core/lansync/lan_log.h"
#include "core/print/kitchen_ids.h"
#include "core/session/device_code.h"
#include "core/store/lan_keys.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "core/sync/event_publisher.h"
#include "core/sync/replay_body.h"
#include "core/tables/kitchen_ticket.h"
#include "core/store/names.h"

namespace velto::lansync {
namespace {

// Every command the LAN carries is mirrored (sync::op_event, its one list).
using Mirrored = sync::OpEvent;
const Mirrored* mirrored(std::string_view op_type) { return sync::op_event(op_type); }

// The branch's synced menu items, id to name.
tables::KitchenNames menu_item_names(store::Store& store, std::string_view branch_id) {
  // A row without a text id or name is left out; when an id comes twice, the later row's name
  // stands.
  tables::KitchenNames names;
  for (const json::Value& item : store::sync_rows_read_type(store, branch_id, store::row::menu_item)) {
    const std::string* id = text_of(&item, "id");
    const std::string* name = text_of(&item, "name");
    if (id != nullptr && name != nullptr) names[*id] = *name;
  }
  return names;
}

// Whatever cannot be read or made (no key, a key that is not a UUID, no items array, no resulting
// lines) gives "{}", so the entry is still logged with its command attached.
std::string kitchen_data(const store::OutboxEntry& item, const json::Value& command, const MirrorPassEnv& env) {
  const json::Value* request = command.find("request");
  // The round's source as the live broadcast names it: a new bill's first round by the bill's id
  // (its request's key), an added round by its own (its request's key too); never the first
  // round's own key, which no peer's board knows the ticket by.
  const std::string* key = text_of(request, "idempotency_key");
  if (key == nullptr) return "{}";
  auto id = kitchen_id_for_key(*key);
  const json::Value* lines = request->find("items");
  if (!id || lines == nullptr || !lines->is_array()) return "{}";
  const tables::KitchenNames names = menu_item_names(env.store, env.branch_id);
  tables::KdsTicketView ticket;
  ticket.id = *id;
  const std::string* op = text_of(&command, "op");
  // Only an added round gets 0; a command without an op counts as a bill's first round and gets 1.
  ticket.round_number = op != nullptr && *op == store::op::add_ticket_round ? 0 : 1;
  ticket.source_type = store::row::open_ticket;
  ticket.status = "firing";
  ticket.created_at = item.event_at;
  for (auto& [line_id, line] : tables::kitchen_items_from_order_line(*lines->as_array(), *id, *key, names)) {
    ticket.items.push_back(std::move(line));
  }
  if (ticket.items.empty()) return "{}";
  return tables::encode_lan_kitchen_ticket(ticket);
}

std::string entry_data(const store::OutboxEntry& item, const json::Value& command, const Mirrored& m,
                       const MirrorPassEnv& env) {
  if (m.event_type == "kitchen.fired") return kitchen_data(item, command, env);
  if (m.op_type == store::op::bump_kitchen || m.op_type == store::op::unbump_kitchen) {
    json::Object o;
    const json::Value* id = command.find("item_id");
    o.set("item_id", id != nullptr ? *id : json::Value());
    return json::to_string(json::Value(std::move(o)));
  }
  if (m.op_type == store::op::record_staff_drink && item.entity_id) {
    // The stored row is parsed and written out again, so text that is not JSON falls through to
    // "{}" instead of reaching a peer.
    auto locked = env.store.store_lock();
    auto raw = locked.conn().query_optional<std::string>("SELECT raw FROM ledger_staff_drinks WHERE id=?1", *item.entity_id);
    if (raw && *raw) {
      if (auto v = json::parse(**raw)) return json::to_string(*v);
    }
  }
  return "{}";
}

}  // namespace

std::optional<std::string> kitchen_id_for_key(std::string_view key) { return print::kitchen_uuid(key); }

std::size_t MirrorPass::run(const MirrorPassEnv& env) {
  auto items = store::outbox_list_pending(env.store);
  if (!items) return 0;
  std::size_t logged = 0;
  std::optional<sync::ReplayBodyEnv> replay;  // read once per pass, when an item needs it
  for (const store::OutboxEntry& item : *items) {
    const Mirrored* m = mirrored(item.op_type);
    if (m == nullptr) continue;
    {
      std::lock_guard lock(mutex_);
      if (seen_.contains(item.seq)) continue;
    }
    if (!replay) {
      replay.emplace(sync::ReplayBodyEnv{env.store, env.clock_skew_secs, env.device_id,
                                         session::ensure_device_code(env.store), env.now_with_skew});
    }
    auto body = sync::build_replay_body(*replay, item);
    if (!body) continue;
    auto key = store::lan_dedup_key_from_payload(body->body);
    if (!key) continue;
    {
      // This lock must end with its block, since entry_data below takes the store lock itself.
      // mutex_ is taken inside the store lock here and after the entry is recorded, so code that
      // holds mutex_ must not ask for the store lock, or two threads could wait on each other.
      auto locked = env.store.store_lock();
      auto held = locked.conn().query_optional<std::int64_t>("SELECT 1 FROM lan_log WHERE key=?1", *key);
      if (!held) continue;
      if (*held) {
        std::lock_guard lock(mutex_);
        seen_.insert(item.seq);
        continue;
      }
    }
    LogEntry entry;
    entry.key = std::move(*key);
    entry.topic = m->topic;
    entry.event_type = m->event_type;
    entry.data = entry_data(item, body->body, *m, env);
    entry.replay_op = json::to_string(body->body);
    entry.origin = env.device_id;
    auto at = DateTime::parse_rfc3339(item.event_at);
    entry.sent_at_ms = at ? at->unix_millis() : env.now_ms;
    auto locked = env.store.store_lock();
    auto r = lan_log_record(locked.conn(), env.branch_id, entry, env.now_ms);
    // A false result adds nothing to the count, yet the item is remembered all the same; only a
    // failed write leaves it out of seen_.
    if (r) {
      logged += *r ? 1 : 0;
      std::lock_guard lock(mutex_);
      seen_.insert(item.seq);
    }
  }
  return logged;
}

}  // namespace velto::lansync
