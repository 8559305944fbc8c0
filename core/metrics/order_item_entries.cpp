/*
 * Finds which items an order sold, for the metrics. order_item_entries takes the order's own item
 * list when it has one, and otherwise asks queued_item_source what the outbox says about how the
 * order came about. A settled ticket is then read from its synced row, corrected by the ticket
 * operations still queued. Database failures come back as errors, while absent or unreadable
 * ticket data gives empty ItemEntries.
 */
#include "core/metrics/order_item_entries.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "api/models/floor_commands.h"
#include "api/models/tickets.h"
#include "base/json/json.h"
#include "base/json/reader.h"
#include "base/time/datetime.h"
#include "base/wide_int.h"
#include "core/store/names.h"
#include "core/tables/open_tickets.h"

namespace velto::metrics {

namespace {

// Should a ticket have several synced rows, the one with the highest seq is used.
constexpr std::string_view kOpenTicketRowSql =
    "SELECT data FROM sync_rows WHERE type = 'open_ticket' AND id = ?1 ORDER BY seq DESC LIMIT 1";
// Covers the queued operations of all tickets; the ticket is matched later, from the decoded
// payload. Dead operations are included along with the pending and inflight ones.
constexpr std::string_view kQueuedTicketOpsSql =
    "SELECT op_type, payload, event_at FROM outbox WHERE op_type IN ('void_ticket_line', 'ticket_add_round') "
    "AND status IN ('pending', 'inflight', 'dead') ORDER BY seq";

constexpr std::string_view kOutboxRowsSql =
    "SELECT op_type, payload FROM outbox WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY seq";

// Lives as long as the program, so member_or_null can return a reference to it. That lets lookups
// be chained through a missing member without a null check at each step.
const json::Value kNull;

const json::Value& member_or_null(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v != nullptr ? *v : kNull;
}

// A missing member and one that is not a whole number both count as 0.
std::int64_t whole_or_zero(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v != nullptr ? v->as_i64().value_or(0) : 0;
}

// Treats an absent, wrongly typed and empty list alike. The pointer is into `v` and is good only
// while `v` lives.
const json::Array* non_empty_array(const json::Value& v) {
  const json::Array* a = v.as_array();
  return a != nullptr && !a->empty() ? a : nullptr;
}

std::string text_or_empty(const json::Value& e, std::string_view key) {
  const json::Value* v = e.find(key);
  return v != nullptr && v->as_string() != nullptr ? *v->as_string() : std::string();
}

// A combo is sold as a head line at 0 and its parts holding the price: the parts fold into their
// head (by "combo_line_id"), which is the one entry, with what the parts took.
std::vector<ItemFigure> entries_of(const json::Array& items) {
  // A first pass adds up the parts, so a part may stand before or after its head in the list. Sums
  // are kept in 128 bits so that adding them cannot overflow. A head at 0 with parts of 300 and
  // 200 becomes one entry of 500.
  std::unordered_map<std::string, i128> parts_of_head;
  for (const json::Value& e : items) {
    if (text_or_empty(e, "line_kind") != "combo_part") continue;
    const std::string head = text_or_empty(e, "combo_line_id");
    if (!head.empty()) parts_of_head[head] += whole_or_zero(e, "line_total");
  }
  std::vector<ItemFigure> out;
  out.reserve(items.size());
  for (const json::Value& e : items) {
    // A part that names no head stays an entry of its own, since there is nothing to fold it into.
    if (text_or_empty(e, "line_kind") == "combo_part" && !text_or_empty(e, "combo_line_id").empty()) continue;
    ItemFigure f;
    if (const json::Value* name = e.find("item_name"); name != nullptr && name->as_string() != nullptr) {
      f.name = *name->as_string();
    }
    // An empty id is treated as no id.
    if (const json::Value* id = e.find("menu_item_id");
        id != nullptr && id->as_string() != nullptr && !id->as_string()->empty()) {
      f.menu_item_id = *id->as_string();
    }
    f.quantity = whole_or_zero(e, "quantity");
    f.line_total = whole_or_zero(e, "line_total");
    // An entry without an id looks up the empty string, which the first pass never stores, so it
    // cannot pick up another combo's parts.
    if (const auto parts = parts_of_head.find(text_or_empty(e, "id")); parts != parts_of_head.end()) {
      f.line_total = saturate_i64(i128{f.line_total} + parts->second);
    }
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace

Result<ItemEntries> expand_order_line_picks(sqlite::Connection&, const json::Value&, const json::Value&,
                                            ItemLookupCache&) {
  return ItemEntries{};
}

// Builds the items from the ticket's synced record, less the lines voided in the record or in the
// queue. A queued round newer than the record makes the whole result empty.
Result<ItemEntries> open_ticket_with_pending_rounds(sqlite::Connection& conn, std::string_view order_key,
                                                    ItemLookupCache&) {
  auto row = conn.query_all<std::string>(kOpenTicketRowSql, order_key);
  if (!row) return fail(sqlite::to_velto_error(row.error()));
  if (row->empty()) return ItemEntries{};
  auto record = json::from_json<api::OpenTicketView>(row->front());
  if (!record) return ItemEntries{};

  auto queued = conn.query_all<std::string, std::string, std::string>(kQueuedTicketOpsSql);
  if (!queued) return fail(sqlite::to_velto_error(queued.error()));
  std::set<std::string, std::less<>> voided;
  // The latest moment any recorded line was fired, as seconds then nanoseconds, so that pairs
  // compare in time order. It stays unset when the record has no items.
  std::optional<std::pair<std::int64_t, std::uint32_t>> newest;
  for (const api::OpenTicketItemView& item : record->items) {
    const auto at = std::pair(item.round_fired_at.unix_seconds, item.round_fired_at.nanos);
    if (!newest || at > *newest) newest = at;
  }
  for (const auto& [op_type, payload, event_at] : *queued) {
    if (op_type == store::op::void_ticket_line) {
      // A void that cannot be decoded or belongs to another ticket is passed over.
      if (auto command = api::decode_ticket_item_op_payload(payload); command && command->ticket_id == order_key) {
        voided.insert(command->item_id);
      }
      continue;
    }
    auto round = api::decode_round_op_payload(payload);
    if (!round || round->ticket_id != order_key) continue;
    // A round the record does not hold yet: its lines have no names here, so the ticket's items
    // are not known rather than counted short.
    auto fired = DateTime::parse_rfc3339(event_at);
    // If the newest recorded round is from 10:00, a round queued at 10:05 is not in the record
    // yet, while one queued at exactly 10:00 counts as held. An unreadable time, or a record
    // without items, is treated as not held.
    if (!fired || !newest || std::pair(fired->unix_seconds, fired->nanos) > *newest) return ItemEntries{};
  }
  std::vector<ItemFigure> figures;
  for (const api::OpenTicketItemView& item : record->items) {
    const ledger::TicketLineView line = tables::ticket_line_from_item(item);
    // Either source is enough to drop a line, so a void made on the device counts before the
    // synced record shows it.
    if (line.voided || voided.contains(line.id)) continue;
    figures.push_back(ItemFigure{line.name, line.menu_item_id, line.quantity, line.line_total_minor});
  }
  return ItemEntries{std::move(figures)};
}

// Walks the order's outbox rows in seq order, and the first row that settles the question wins.
Result<QueuedItemSource> queued_item_source(sqlite::Connection& conn, std::string_view order_key) {
  auto rows = conn.query_all<std::string, std::string>(kOutboxRowsSql, store::row::order, order_key);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  for (const auto& [op_type, payload_text] : *rows) {
    // An unreadable payload becomes a null value instead of an error; a settle row needs only its
    // op type and still answers.
    json::Value payload = json::parse(payload_text).value_or(json::Value());
    std::string_view op = op_type;
    // A mirrored row wraps another operation and names it in its payload, so it is judged by that
    // name. Without a name it is skipped.
    if (op == store::op::lan_mirror) {
      const json::Value* mirrored = payload.find("op");
      if (mirrored == nullptr || mirrored->as_string() == nullptr || mirrored->as_string()->empty()) continue;
      // This view points into `payload`, which must stay alive until the comparisons below are
      // done.
      op = *mirrored->as_string();
    }
    if (op == store::op::create_order) {
      const json::Value& request = member_or_null(payload, "request");
      const json::Value& items = member_or_null(request, "items");
      // A create without items does not end the search; a later row may still answer.
      if (non_empty_array(items) == nullptr) continue;
      return QueuedItemSource{.kind = QueuedItemSource::Kind::order_line_picks,
                              .items = items,
                              .loyalty_redemptions = member_or_null(request, "loyalty_redemptions")};
    }
    if (op == store::op::settle_open_ticket) return QueuedItemSource{.kind = QueuedItemSource::Kind::open_ticket};
  }
  return QueuedItemSource{};
}

Result<ItemEntries> order_item_entries(sqlite::Connection& conn, std::string_view order_key,
                                       const json::Value& order, ItemLookupCache& cache) {
  // The order's own list comes first and needs no query. An empty list counts as absent and leads
  // on to the outbox.
  if (const json::Array* items = non_empty_array(member_or_null(order, "items"))) return ItemEntries{entries_of(*items)};

  auto source = queued_item_source(conn, order_key);
  if (!source) return fail(std::move(source.error()));
  switch (source->kind) {
    case QueuedItemSource::Kind::order_line_picks:
      return expand_order_line_picks(conn, source->items, source->loyalty_redemptions, cache);
    case QueuedItemSource::Kind::open_ticket:
      return open_ticket_with_pending_rounds(conn, order_key, cache);
    case QueuedItemSource::Kind::none:
      break;
  }
  return ItemEntries{};
}

}  // namespace velto::metrics
