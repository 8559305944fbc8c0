/*
 * Queues floor commands in the outbox and writes the notes that say a table has moved. A switch of
 * tables adds its notes first, then sends the release and the hold through one helper that makes
 * the key and payload, and from there to the insert that also adds the op type's views. Everything
 * is written on the caller's lock, and the first failure is returned at once. Rows and view names
 * added before it stay until the caller rolls back and drops them.
 */
#include "core/tables/table_hold.h"

#include "api/models/floor_commands.h"
#include "base/uuid.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"

namespace velto::tables {

namespace {

// A key looks like "table-hold:T2:" followed by a new random UUID. The random end matters because
// the insert is idempotent on the key: with a fixed key, a second hold of T2 would be taken for
// the first.
Result<void> queue_table_state(const store::StoreLock& locked, const FloorActor& actor, std::string_view op_type,
                               std::string_view key_prefix, const std::string& table_id, json::Value request,
                               std::vector<std::string>& views) {
  std::string key(key_prefix);
  key += table_id;
  key += ':';
  Uuid::v4().append_to(key);
  const std::string payload = json::to_json(api::TableStateCommand{table_id, std::move(request)});
  auto seq = queue_floor_op(locked, actor, op_type, key, payload, views);
  if (!seq) return fail(std::move(seq.error()));
  return {};
}

// The closing space is part of the prefix, so a longer word that merely begins the same way is not
// read as this note.
constexpr std::string_view kTableNote = "table.status ";

}  // namespace

// The time goes before the table id because the reader splits at the first space: an RFC 3339 time
// written with "T" has none, while an id may, as in "T 1".
std::string table_status_note(std::string_view table_id, std::string_view at) {
  std::string note(store::kCommitNote);
  note += kTableNote;
  note += at;
  note += ' ';
  note += table_id;
  return note;
}

std::optional<TableStatusNote> read_table_status_note(std::string_view name) {
  if (!name.starts_with(store::kCommitNote)) return std::nullopt;
  name.remove_prefix(store::kCommitNote.size());
  if (!name.starts_with(kTableNote)) return std::nullopt;
  name.remove_prefix(kTableNote.size());
  const std::size_t space = name.find(' ');
  // Refuses a note with no separator, with an empty time (space at 0) or with an empty id (space
  // as the last character), so a note that is returned has both parts.
  if (space == std::string_view::npos || space == 0 || space + 1 == name.size()) return std::nullopt;
  return TableStatusNote{std::string(name.substr(space + 1)), std::string(name.substr(0, space))};
}

store::NewOutboxEntry floor_op_entry(const FloorActor& actor, std::string_view op_type, std::string key,
                                     std::string payload, std::optional<std::int64_t> depends_on) {
  store::NewOutboxEntry entry;
  // The key is copied here before the next line moves it away; in the other order the idempotency
  // key would be taken from a moved-from string.
  entry.idempotency_key = key;
  entry.id = std::move(key);
  entry.op_type = std::string(op_type);
  entry.payload = std::move(payload);
  entry.event_at = actor.now;
  entry.depends_on_seq = depends_on;
  entry.user_id = actor.user_id;
  entry.clock_offset_ms = actor.clock_offset_ms;
  return entry;
}

Result<std::int64_t> queue_floor_op(const store::StoreLock& locked, const FloorActor& actor, std::string_view op_type,
                                    std::string_view key, std::string_view payload, std::vector<std::string>& views) {
  auto seq = store::outbox_insert(locked, floor_op_entry(actor, op_type, std::string(key), std::string(payload)));
  if (!seq) return seq;
  // Reached only after the insert succeeded, so a failed command adds no views.
  for (auto& v : store::views_for_op_type(op_type)) views.push_back(std::move(v));
  return seq;
}

Result<void> switch_table_hold(const store::StoreLock& locked, const FloorActor& actor,
                               const std::optional<std::string>& previous, const std::optional<std::string>& next,
                               bool bus, std::vector<std::string>& views) {
  // Notes come before the equality test because a table left and taken again queues nothing but
  // must still be noted. With T1 on both sides the same note is added twice.
  for (const auto* table : {&previous, &next}) {
    if (*table) views.push_back(table_status_note(**table, actor.now));
  }
  if (previous == next) return {};
  // The release is inserted before the hold, so it stands first in the outbox; if it fails, the
  // hold is not attempted.
  if (previous) {
    json::Object request;
    request.set("bus", json::Value(bus));
    if (auto r = queue_table_state(locked, actor, store::op::release_table, "table-release:", *previous,
                                   json::Value(std::move(request)), views);
        !r)
      return r;
  }
  if (next) return queue_table_state(locked, actor, store::op::hold_table, "table-hold:", *next, json::Object{}, views);
  return {};
}

}  // namespace velto::tables
