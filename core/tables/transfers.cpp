/*
 * Keeps the local list of transfers in step with the server's feed and with what staff do on this
 * terminal. Feed pages are merged into the list, while staff commands change it and queue an op in
 * the same transaction. Ids that still have a queued op are meant to reach the merge as
 * pending_ids, so that the feed does not overwrite local changes. The list is one kv value that is
 * rewritten whole, so each load, change and store has to stay under one lock.
 */
#include "core/tables/transfers.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "api/models/floor_commands.h"
#include "base/uuid.h"
#include "core/cart/cart_conn.h"
#include "core/cart/held_orders.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/tables/floor_plan.h"
#include "core/tables/held_order_table.h"

namespace velto::tables {

namespace {

constexpr std::string_view kCursorKey = "transfers:cursor";

// One page of the server's transfer feed.
struct TransferPull {
  std::string server_time;
  // One transfer that does not read fails the whole page, unlike read_pulled_transfers, which
  // drops single rows.
  std::vector<TransferWire> transfers;

  static constexpr std::string_view json_name = "Pull";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TransferPull;
    return std::make_tuple(VELTO_FIELD(server_time), VELTO_FIELD(transfers));
  }
};

bool contains(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The random tail gives each cancel or fulfilment a key of its own, even when the same transfer is
// handled twice. For prefix "transfer-cancel:" and id "t1" the key is "transfer-cancel:t1:"
// followed by a new UUID.
std::string transfer_key(std::string_view prefix, std::string_view id) {
  std::string key(prefix);
  key += id;
  key += ':';
  Uuid::v4().append_to(key);
  return key;
}

// Wraps the request together with the transfer id, which queued_table_transfers later reads back
// out of the payload. The sequence number from the queue is dropped, as the callers need just
// success or failure.
Result<void> queue_transfer_op(const store::StoreLock& locked, const FloorActor& actor, std::string_view op_type,
                               std::string_view key, std::string_view transfer_id, json::Value request,
                               std::vector<std::string>& views) {
  const std::string payload = json::to_json(api::TransferOpCommand{std::string(transfer_id), std::move(request)});
  auto seq = queue_floor_op(locked, actor, op_type, key, payload, views);
  if (!seq) return fail(std::move(seq.error()));
  return {};
}

// The pointer leads into the caller's vector: it is valid until that vector is resized or
// destroyed, and a change made through it is kept only once the vector is stored again.
TransferWire* waiting_entry(std::vector<TransferWire>& mirror, std::string_view id) {
  for (auto& t : mirror)
    if (t.id == id && t.status == "waiting") return &t;
  return nullptr;
}

}  // namespace

Result<void> merge_transfers_page(store::Store& store, std::string_view page, bool full,
                                  const std::vector<std::string>& pending_ids) {
  // Parsed before the transaction opens, so a page that does not read never takes the lock or
  // touches the mirror.
  auto pull = json::from_json<TransferPull>(page);
  if (!pull) return fail(json::to_velto_error(pull.error()));
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    auto mirror = load_transfer_mirror(locked);
    if (!mirror) return fail(std::move(mirror.error()));
    std::vector<TransferWire> base;
    // A full page replaces what it does not mention. With A, B and C in the mirror, B pending and
    // a full page of A and D, base starts as B and ends as B, A, D when both are waiting; C is
    // gone. A partial page would have kept C.
    if (full) {
      for (auto& t : *mirror)
        if (contains(pending_ids, t.id)) base.push_back(std::move(t));
    } else {
      base = std::move(*mirror);
    }
    for (auto& t : pull->transfers) {
      // The local entry wins while its op is queued. Without this skip, a transfer just cancelled
      // here could come back as waiting from a page made before the server knew of the cancel.
      if (contains(pending_ids, t.id)) continue;
      // Erasing first covers three cases: an update replaces the old entry and moves to the end, a
      // transfer that is no longer waiting just disappears, and an id repeated within the page
      // leaves its last state.
      std::erase_if(base, [&](const TransferWire& b) { return b.id == t.id; });
      if (t.status == "waiting") base.push_back(std::move(t));
    }
    if (auto r = store_transfer_mirror(locked, base); !r) return r;
    if (auto r = store::kv_set_on(locked.conn(), kCursorKey, pull->server_time, store::utc_stamp(locked.clock())); !r)
      return r;
    views.emplace_back(store::view::floor);
    return {};
  });
}

Result<void> fulfil_held_order_transfers(const store::StoreLock& locked, std::string_view held_id,
                                         std::string_view table_id, std::string_view now) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  const TableWire* table = find_table(*tables, table_id);
  // With an unknown table there is no section to compare, so only transfers that name this very
  // table can match below.
  const std::optional<std::string> section = table ? table->section_id : std::nullopt;
  auto mirror = load_transfer_mirror(locked);
  if (!mirror) return fail(std::move(mirror.error()));
  bool changed = false;
  for (auto& t : *mirror) {
    if (t.status != "waiting" || t.occupant_kind != "held_order" || t.occupant_id != held_id) continue;
    // A named target table takes precedence over the section. A transfer for table x2 in section
    // s2 is not met by seating at another table of s2, and one with neither target never matches
    // here.
    const bool aimed = t.target_table_id ? *t.target_table_id == table_id
                                         : (t.target_section_id && section && *t.target_section_id == *section);
    if (!aimed) continue;
    t.status = "fulfilled";
    t.updated_at = std::string(now);
    changed = true;
  }
  // Seating an order that no transfer waits for costs no write.
  if (!changed) return {};
  return store_transfer_mirror(locked, *mirror);
}

std::vector<std::string> queued_table_transfers(store::Store& store) {
  static constexpr std::array<std::string_view, 3> kTypes = {
      store::op::create_table_transfer, store::op::cancel_table_transfer, store::op::fulfill_table_transfer};
  // The inner scope releases the store lock before the payloads are decoded. An id can appear
  // twice in the result, for instance when it was created and then cancelled, which does not
  // matter to a caller that tests membership.
  auto items = [&] {
    auto locked = store.store_lock();
    return store::outbox_pending_payloads_of_types(locked, kTypes);
  }();
  std::vector<std::string> ids;
  if (!items) return ids;
  for (const auto& [op_type, payload] : *items) {
    if (auto cmd = api::decode_transfer_op_payload(payload)) ids.push_back(std::move(cmd->transfer_id));
  }
  return ids;
}

Result<std::string> create_table_transfer(store::Store& store, const FloorActor& actor, std::string_view branch_id,
                                          const NewTransfer& transfer) {
  if (!transfer.target_section_id && !transfer.target_table_id) {
    return fail(VeltoError::validation("target", "a transfer needs a target section or table"));
  }
  TransferWire wire;
  // The id is made here and goes into the mirror, the queue key and the command alike, so a feed
  // entry that carries it replaces the local one instead of standing beside it.
  wire.id = Uuid::v4().to_string();
  wire.branch_id = std::string(branch_id);
  wire.occupant_kind = transfer.occupant_kind;
  wire.occupant_id = transfer.occupant_id;
  wire.target_section_id = transfer.target_section_id;
  wire.target_table_id = transfer.target_table_id;
  wire.note = transfer.note;
  wire.status = "waiting";
  wire.created_at = actor.now;
  wire.updated_at = actor.now;
  auto done = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                                  -> Result<void> {
    // Read inside the transaction, so from_table_id is the order's table at the moment the
    // transfer is stored. An order that is not found is no error; the field then stays none.
    if (wire.occupant_kind == "held_order") {
      auto held = cart::find_held_order(cart::cart_conn(locked), wire.occupant_id);
      if (!held) return fail(std::move(held.error()));
      if (*held) wire.from_table_id = (*held)->table_id;
    }
    auto mirror = load_transfer_mirror(locked);
    if (!mirror) return fail(std::move(mirror.error()));
    // The check shares the lock with the push below, so two calls for one party cannot both pass
    // it. Kind and id must both match, and cancelled or fulfilled entries do not block a new
    // transfer.
    for (const auto& t : *mirror) {
      if (t.status == "waiting" && t.occupant_kind == wire.occupant_kind && t.occupant_id == wire.occupant_id) {
        return fail(VeltoError::validation("transfer", "this party already has a waiting transfer"));
      }
    }
    mirror->push_back(wire);
    if (auto r = store_transfer_mirror(locked, *mirror); !r) return r;
    // The request is filled by position and several neighbouring values share a type, so swapping
    // two of them would still compile.
    api::CreateTransferCommand command{
        wire.id, api::CreateTransferRequest{wire.branch_id, wire.id, wire.note, wire.occupant_id, wire.occupant_kind,
                                            wire.target_section_id, wire.target_table_id}};
    auto seq = queue_floor_op(locked, actor, store::op::create_table_transfer, "transfer:" + wire.id,
                              json::to_json(command), views);
    if (!seq) return fail(std::move(seq.error()));
    return {};
  });
  if (!done) return fail(std::move(done.error()));
  return wire.id;
}

Result<void> cancel_table_transfer(store::Store& store, const FloorActor& actor, std::string_view transfer_id) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    auto mirror = load_transfer_mirror(locked);
    if (!mirror) return fail(std::move(mirror.error()));
    if (TransferWire* t = waiting_entry(*mirror, transfer_id)) {
      // The entry stays in the list with its new status; readers that want open transfers filter
      // on "waiting". It goes away when a page brings the same id, or when a full page is merged
      // while the id is not pending.
      t->status = "cancelled";
      t->updated_at = actor.now;
      if (auto r = store_transfer_mirror(locked, *mirror); !r) return r;
    }
    return queue_transfer_op(locked, actor, store::op::cancel_table_transfer,
                             transfer_key("transfer-cancel:", transfer_id), transfer_id, json::Object{}, views);
  });
}

Result<void> apply_transfer_fulfilment(const store::StoreLock& locked, std::string_view transfer_id,
                                       std::string_view table_id, std::string_view now) {
  auto mirror = load_transfer_mirror(locked);
  if (!mirror) return fail(std::move(mirror.error()));
  auto it = std::find_if(mirror->begin(), mirror->end(), [&](const TransferWire& t) { return t.id == transfer_id; });
  if (it == mirror->end()) return fail(VeltoError::validation("transfer", "transfer not found"));
  // A repeated fulfilment succeeds without seating the order again; any other closed status is
  // refused.
  if (it->status == "fulfilled") return {};
  if (it->status != "waiting") return fail(VeltoError::validation("transfer", "transfer is already " + it->status));
  // The section is checked only when no table is named, the same precedence as in
  // fulfil_held_order_transfers.
  if (it->target_table_id) {
    if (*it->target_table_id != table_id) {
      return fail(VeltoError::validation("table_id", "the party asked for a different table"));
    }
  } else if (it->target_section_id) {
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    const TableWire* t = find_table(*tables, table_id);
    // A table missing from the cached floor is refused as well, since its section cannot be
    // confirmed.
    if (!t || t->section_id != it->target_section_id) {
      return fail(VeltoError::validation("table_id", "table is not in the section the party asked for"));
    }
  }
  if (it->occupant_kind == "held_order") {
    auto seated = set_held_order_table(locked, it->occupant_id, std::string(table_id), now);
    if (!seated) return fail(std::move(seated.error()));
  }
  // Seating fulfilled the transfers that name a target; one that names none is settled here.
  auto again = load_transfer_mirror(locked);
  if (!again) return fail(std::move(again.error()));
  // Looked up by id in the fresh copy: the earlier iterator points into a list read before
  // seating, and storing that list would undo what seating changed.
  TransferWire* t = waiting_entry(*again, transfer_id);
  // None means that seating already settled the transfer. An occupant of another kind skips
  // seating, so its transfer is still waiting and is closed below.
  if (!t) return {};
  t->status = "fulfilled";
  t->updated_at = std::string(now);
  return store_transfer_mirror(locked, *again);
}

Result<void> fulfill_transfer(store::Store& store, const FloorActor& actor, std::string_view transfer_id,
                              std::string_view table_id) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    std::optional<std::string> held_id;
    // A failed load is passed over here because apply_transfer_fulfilment loads the mirror again
    // and returns the error itself.
    if (auto mirror = load_transfer_mirror(locked); mirror) {
      for (const auto& t : *mirror) {
        if (t.id == transfer_id && t.occupant_kind == "held_order") {
          held_id = t.occupant_id;
          break;
        }
      }
    }
    // Must be read before the fulfilment is applied: seating gives the order its new table, and
    // the old one would then be lost to switch_table_hold.
    const std::optional<std::string> old_table =
        held_id ? cart::held_order_table_id(cart::cart_conn(locked), *held_id) : std::nullopt;
    // Runs before anything is queued, so a refused fulfilment leaves with its error and no
    // command.
    if (auto r = apply_transfer_fulfilment(locked, transfer_id, table_id, actor.now); !r) return r;
    json::Object request;
    request.set("table_id", json::Value(table_id));
    if (auto r = queue_transfer_op(locked, actor, store::op::fulfill_table_transfer,
                                   transfer_key("transfer-fulfill:", transfer_id), transfer_id,
                                   json::Value(std::move(request)), views);
        !r)
      return r;
    if (!held_id) return {};
    return switch_table_hold(locked, actor, old_table, std::string(table_id), false, views);
  });
}

std::optional<std::string> transfer_held_order_id(store::Store& store, std::string_view transfer_id) {
  auto mirror = load_transfer_mirror(store);
  // A mirror that cannot be read gives the same answer as an unknown transfer, so the caller
  // cannot tell the two apart.
  if (!mirror) return std::nullopt;
  for (const auto& t : *mirror) {
    if (t.id == transfer_id && t.occupant_kind == "held_order") return t.occupant_id;
  }
  return std::nullopt;
}

Result<std::vector<TransferQueueView>> transfer_queue_view(store::Store& store) {
  auto sections = load_floor_sections(store);
  if (!sections) return fail(std::move(sections.error()));
  auto held = cart::load_held_mirror(store);
  if (!held) return fail(std::move(held.error()));
  auto mirror = load_transfer_mirror(store);
  if (!mirror) return fail(std::move(mirror.error()));
  // Unlike the three loads above, a failure here does not fail the view: the lines keep their
  // table ids and go without table labels.
  const std::vector<TableWire> tables = load_floor_tables(store).value_or(std::vector<TableWire>{});

  std::vector<TransferWire> waiting;
  for (auto& t : *mirror)
    if (t.status == "waiting") waiting.push_back(std::move(t));
  // Text order equals time order as long as the stamps share one format, as "2025-01-05T10:00:00Z"
  // sorts before "2025-01-05T10:01:00Z". A transfer without created_at holds "" and comes first;
  // equal stamps keep their mirror order.
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const TransferWire& a, const TransferWire& b) { return a.created_at < b.created_at; });

  auto table_label = [&](const std::optional<std::string>& id) -> std::optional<std::string> {
    if (!id) return std::nullopt;
    const TableWire* t = find_table(tables, *id);
    return t ? std::optional<std::string>(t->label) : std::nullopt;
  };
  std::vector<TransferQueueView> out;
  out.reserve(waiting.size());
  for (auto& t : waiting) {
    TransferQueueView v;
    v.occupant_label = t.occupant_label;
    if (!v.occupant_label) {
      for (const auto& h : *held) {
        // The search ends at the first order with this id, even if its name is empty; the label
        // then stays none.
        if (h.id != t.occupant_id) continue;
        if (!h.name.empty()) v.occupant_label = h.name;
        break;
      }
    }
    v.from_table_label = table_label(t.from_table_id);
    if (t.target_section_id) {
      for (const auto& s : *sections) {
        if (s.id != *t.target_section_id) continue;
        v.target_section_name = s.name;
        break;
      }
    }
    v.target_table_label = table_label(t.target_table_id);
    // The moves come last because the lookups above still read the ids in t; moved any earlier,
    // those strings could be empty and no label would be found.
    v.id = std::move(t.id);
    v.occupant_kind = std::move(t.occupant_kind);
    v.occupant_id = std::move(t.occupant_id);
    v.from_table_id = std::move(t.from_table_id);
    v.target_section_id = std::move(t.target_section_id);
    v.target_table_id = std::move(t.target_table_id);
    v.note = std::move(t.note);
    v.status = std::move(t.status);
    v.created_at = std::move(t.created_at);
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace velto::tables
