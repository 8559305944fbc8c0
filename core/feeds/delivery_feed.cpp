/*
 * Turns the signed-in branch's stored delivery rows into views, either as a filtered list or one
 * order at a time. Both readers resolve the branch from the session first and hand back its error
 * before touching the store. After that a row becomes an order, and the order passes through the
 * same three steps in both: view, payment label, item names. A row that cannot be read is not an
 * error: the list leaves it out and the single lookup answers with an empty optional.
 */
#include "core/feeds/delivery_feed.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/delivery/delivery_rows.h"
#include "core/delivery/delivery_order_view.h"
#include "core/feeds/feed_common.h"
#include "core/menu/item_names.h"
#include "core/store/sync_rows.h"
#include "rules/text.h"

namespace velto::feeds {

namespace {

// With "ready, preparing" the comma is found at 5, giving "ready"; the rest, " preparing", is
// trimmed to "preparing".
std::vector<std::string> status_words(std::string_view filter) {
  std::vector<std::string> words;
  while (true) {
    const std::size_t comma = filter.find(',');
    const std::string_view word = rules::trim_white_space(filter.substr(0, comma));
    if (!word.empty()) words.emplace_back(word);
    // npos + 1 wraps to 0, so going on from here would cut nothing off and loop forever on the
    // last piece.
    if (comma == std::string_view::npos) return words;
    filter.remove_prefix(comma + 1);
  }
}

}  // namespace

Result<std::vector<delivery::DeliveryOrderView>> read_delivery_orders(store::Store& store,
                                                                      const session::SessionSlot& session,
                                                                      const std::optional<std::string>& filter,
                                                                      std::string_view locale) {
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  // No filter and a filter without words must stay apart: nullopt skips the status test below,
  // while an empty list fails it for each order.
  const std::optional<std::vector<std::string>> words =
      filter ? std::optional(status_words(*filter)) : std::nullopt;
  const std::int64_t minutes = delivery::branch_delivery_prep_minutes(store, *branch);

  std::vector<api::DeliveryOrder> orders;
  // An unreadable table reads as no orders.
  auto texts = store::sync_row_texts_of_type(store, *branch, delivery::kDeliveryRowType);
  if (texts) orders.reserve(texts->size());
  for (const std::string& text : texts ? *texts : std::vector<std::string>{}) {
    auto order = delivery::delivery_order_from_row_text(text);
    if (!order) continue;
    if (words && std::ranges::find(*words, order->status) == words->end()) continue;
    orders.push_back(std::move(*order));
  }
  // Sorting with greater, rather than reversing an ascending sort, leaves orders of the same
  // instant in the order they were read.
  std::ranges::stable_sort(orders, std::greater<>(), [](const api::DeliveryOrder& o) {
    return std::pair(o.created_at.unix_seconds, o.created_at.nanos);
  });
  std::vector<delivery::DeliveryOrderView> views;
  views.reserve(orders.size());
  const menu::ItemNames names = menu::menu_item_names(store);
  for (api::DeliveryOrder& order : orders) {
    views.push_back(delivery::delivery_item_names(
        delivery::delivery_payment_label(store, delivery::delivery_order_view(std::move(order), locale, minutes), locale),
        names, locale));
  }
  return views;
}

Result<std::optional<delivery::DeliveryOrderView>> find_delivery_order(store::Store& store,
                                                                      const session::SessionSlot& session,
                                                                      std::string_view order_id,
                                                                      std::string_view locale) {
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  auto row = store::sync_row_by_id(store, *branch, delivery::kDeliveryRowType, order_id);
  if (!row || !*row) return std::optional<delivery::DeliveryOrderView>();
  auto order = delivery::delivery_order_from_row(std::move(**row));
  if (!order) return std::optional<delivery::DeliveryOrderView>();
  // Read only once the row has turned into an order, so a missing order costs no lookup of the
  // minutes.
  const std::int64_t minutes = delivery::branch_delivery_prep_minutes(store, *branch);
  delivery::DeliveryOrderView view = delivery::delivery_item_names(
      delivery::delivery_payment_label(store, delivery::delivery_order_view(std::move(*order), locale, minutes), locale),
      menu::menu_item_names(store), locale);
  // The id a row is stored under and the id inside its data can differ: a row stored as "1" that
  // holds order "d0d0..." is found above, yet gives none.
  if (view.id != order_id) return std::optional<delivery::DeliveryOrderView>();
  return std::optional(std::move(view));
}

}  // namespace velto::feeds
