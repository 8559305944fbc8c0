// The delivery queue as the mirror holds it (synced rows of type "delivery"), newest first.
//
// read_delivery_orders(filter, locale):
// 1. the branch (feed_branch_id);
// 2. a filter text is split at "," into trimmed non-empty status words, matched exactly (case
//    included); a text with no word ("", " , ") lets no order through; no text, every order;
// 3. each row read by delivery::delivery_order_from_row_text (a missing org_id is the nil UUID, a
//    missing updated_at the creation time; a row that does not read is left out);
// 4. by "created_at" as an instant, newest first, stable;
// 5. each as delivery::delivery_order_view with the branch's preparation minutes
//    (delivery::branch_delivery_prep_minutes, read once) and its payment label in `locale`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/delivery/delivery_order_view.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::feeds {

Result<std::vector<delivery::DeliveryOrderView>> read_delivery_orders(store::Store& store,
                                                                      const session::SessionSlot& session,
                                                                      const std::optional<std::string>& filter,
                                                                      std::string_view locale);

}  // namespace velto::feeds
