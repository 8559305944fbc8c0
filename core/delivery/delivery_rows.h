// The write-back of a server's delivery order into the order's synced row (type "delivery", id
// the order's id in lower-case hyphenated form), so the queue shows a change before the next
// pull. It only patches: a missing row is never created.
//
// patch_delivery_row merges at the top level, in one transaction under the store lock: every key
// of the order's written object (api::write_delivery_order_json) replaces the stored value whole
// (`cart` included), stored keys the object lacks stay; the result is written as compact JSON,
// keys in byte order. The merge is done here rather than by SQLite's JSON patch, which would
// drop the keys the server sent as null and combine nested objects.
//
// | stored data                      | outcome                                          |
// |----------------------------------|--------------------------------------------------|
// | no row, NULL, JSON but no object | nothing changed, committed, false                |
// | not JSON                         | rolled back, internal "json: ..."                |
// | an object                        | patched, committed, "delivery" published, true   |
// A store failure rolls back and publishes nothing. Callers that only go on (the status step,
// the finalise) drop the outcome.
#pragma once

#include <string_view>

#include "api/models/delivery.h"
#include "base/error.h"
#include "core/store/names.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::delivery {

inline constexpr std::string_view kDeliveryRowType = store::row::delivery;

Result<bool> patch_delivery_row(store::Store& store, std::string_view branch_id, const api::DeliveryOrder& order);

}  // namespace velto::delivery
