/*
 * Queues a kitchen bump, or its undo, in a store transaction of its own and tells the branch's
 * other terminals only after that has committed. The flag picks the matching names for the
 * command, its key and the message, so the two directions cannot be mixed.
 */
#include "core/tables/kitchen_bump.h"

#include "api/models/floor_commands.h"
#include "base/uuid.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/store_tx.h"

namespace velto::tables {

Result<void> kds_set_item_bumped(store::Store& store, const FloorActor& actor, std::string_view item_id, bool bumped,
                                 const lan::LanBroadcast& send) {
  const std::string_view op_type = bumped ? store::op::bump_kitchen : store::op::unbump_kitchen;
  const std::string data = json::to_json(api::BumpCommand{std::string(item_id)});
  store::NewOutboxEntry entry;
  entry.id = Uuid::v4().to_string();
  entry.op_type = std::string(op_type);
  // Built from the item and the direction alone, so repeating a bump gives the same key although
  // the entry id is new.
  entry.idempotency_key = std::string(item_id) + (bumped ? ":bump" : ":unbump");
  entry.payload = data;
  entry.event_at = actor.now;
  entry.user_id = actor.user_id;
  entry.clock_offset_ms = actor.clock_offset_ms;
  auto queued = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                                    -> Result<void> {
    auto seq = store::outbox_insert(locked, entry);
    if (!seq) return fail(std::move(seq.error()));
    // Views come from the same operation name as the queued entry.
    for (auto& v : store::views_for_op_type(op_type)) views.push_back(std::move(v));
    return {};
  });
  if (!queued) return queued;
  // With no sender bound the call still succeeds; the command is already queued.
  if (send) {
    json::Object replay;
    replay.set("item_id", json::Value(item_id));
    replay.set("op", json::Value(bumped ? store::op::bump_kitchen_item : store::op::unbump_kitchen_item));
    replay.set("teller_id", actor.user_id ? json::Value(*actor.user_id) : json::Value());
    const std::string replay_text = json::to_string(json::Value(std::move(replay)));
    send("kitchen", bumped ? "kitchen.item_bumped" : "kitchen.item_unbumped", data, replay_text);
  }
  return {};
}

}  // namespace velto::tables
