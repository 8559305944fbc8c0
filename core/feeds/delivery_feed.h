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
//
// find_delivery_order: the branch (as above), then the one row whose id is `order_id`, its view
// built as the list builds it when the order's id is `order_id` byte for byte; none when no such
// row is stored, it does not read, or the rows cannot be read. The other rows are not read.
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

Result<std::optional<delivery::DeliveryOrderView>> find_delivery_order(store::Store& store,
                                                                      const session::SessionSlot& session,
                                                                      std::string_view order_id,
                                                                      std::string_view locale);

}  // namespace velto::feeds
