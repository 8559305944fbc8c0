#include "core/tables/floor_commands.h"

#include <array>
#include <unordered_map>

#include "api/models/floor_commands.h"
#include "base/uuid.h"
#include "core/store/cached_list.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"

namespace velto::tables {

namespace {

std::string key_with_uuid(std::string_view prefix, std::string_view id) {
  std::string key(prefix);
  key += id;
  key += ':';
  Uuid::v4().append_to(key);
  return key;
}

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
    if (covers) changed = apply_party_size(*tables, table_id, *covers) || changed;
    if (changed) {
      if (auto r = store_floor_tables(locked, *tables); !r) return r;
    }
    return queue_table_op(locked, actor, op_type, prefix, table_id, std::move(request), views);
  });
}

constexpr std::array<std::string_view, 2> kBookingOps = {store::op::seat_booking, store::op::no_show_booking};
constexpr std::array<std::string_view, 3> kTableOps = {store::op::hold_table, store::op::release_table,
                                                       store::op::clear_table};

}  // namespace

Result<void> seat_table(store::Store& store, const FloorActor& actor, std::string_view table_id,
                        std::optional<std::int32_t> covers) {
  json::Object request;
  if (covers && *covers >= 1) request.set("party_size", json::Value(*covers));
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
  request.set("bus", json::Value(false));
  return table_command(store, actor, table_id, "free", std::nullopt, store::op::release_table, "table-release:",
                       json::Value(std::move(request)));
}

Result<void> seat_booking(store::Store& store, const FloorActor& actor, std::string_view booking_id,
                          const std::optional<std::string>& table_id, std::optional<std::int32_t> party_size) {
  json::Object request;
  if (table_id) request.set("table_ids", json::Value(json::Array{json::Value(*table_id)}));
  const std::string key = "booking-seat:" + std::string(booking_id);
  const std::string payload =
      json::to_json(api::SeatBookingCommand{std::string(booking_id), json::Value(std::move(request))});
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    // The item's id is the booking's: a second seating elsewhere would be dropped by the outbox
    // while the first one waits, and the server would never hear of the table staff chose.
    auto open = store::outbox_open_payload_of(locked, key);
    if (!open) return fail(std::move(open.error()));
    if (*open && **open != payload) {
      return fail(VeltoError::validation("booking_id", "this booking was already seated at another table"));
    }
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    apply_booking_status(*tables, booking_id, "seated");
    if (table_id) {
      apply_table_status(*tables, *table_id, "seated", actor.now);
      if (party_size) apply_party_size(*tables, *table_id, *party_size);
    }
    if (auto r = store_floor_tables(locked, *tables); !r) return r;
    auto seq = queue_floor_op(locked, actor, store::op::seat_booking, key, payload, views);
    if (!seq) return fail(std::move(seq.error()));
    return {};
  });
}

Result<void> set_mirrored_table_status(store::Store& store, std::string_view table_id, std::string_view status,
                                       std::string_view now) {
  if (status != "seated" && status != "dirty" && status != "free" && status != "held") {
    return fail(VeltoError::validation("status", "unknown table status"));
  }
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return set_cached_table_status(locked, table_id, status, now);
  });
}

void apply_pending_floor_ops(const store::StoreLock& locked, std::vector<TableWire>& tables, std::string_view now) {
  if (auto items = store::outbox_pending_payloads_of_types(locked, kBookingOps)) {
    for (const auto& [op_type, payload] : *items) {
      if (op_type == store::op::seat_booking) {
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
      set_table_status(table, "seated", seated_at ? std::string_view(*seated_at) : now);
    } else if (op_type == store::op::release_table) {
      const json::Value* bus = cmd->request.find("bus");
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
    if (r) views.emplace_back(store::view::floor);
    return r;
  });
}

Result<void> rewrite_floor_caches(store::Store& store, std::string_view sections, std::string_view tables,
                                  std::string_view now) {
  auto s = decode_floor_sections(sections);
  if (!s) return fail(json::to_velto_error(s.error()));
  auto t = decode_floor_tables(tables);
  if (!t) return fail(json::to_velto_error(t.error()));
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    apply_pending_floor_ops(locked, *t, now);
    if (auto r = store::store_cached_list(locked, "floor:sections", *s); !r) return r;
    if (auto r = store_floor_tables(locked, *t); !r) return r;
    views.emplace_back(store::view::floor);
    return {};
  });
}

}  // namespace velto::tables
