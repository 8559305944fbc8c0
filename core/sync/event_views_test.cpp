/*
 * Pins how type names map to the views they change, and the key and topic given to relayed cloud
 * events. Event types are matched by their start and may change several views, while row types are
 * matched as a whole word and give one. The tests compare plain return values, so they need no
 * store or network.
 */
#include "core/sync/event_views.h"

#include <gtest/gtest.h>

#include "core/sync/cloud_relay.h"

namespace velto::sync {
namespace {

using Views = std::vector<std::string_view>;

TEST(EventViewsTest, AnEventChangesTheViewsOfTheTypesStart) {
  const std::pair<std::string_view, Views> cases[] = {
      {"resync", {"*"}},
      {"kitchen.item_bumped", {"kitchen"}},
      {"ticket.line_voided", {"open_tickets", "tills"}},
      {"delivery.created", {"delivery"}},
      {"order.created", {"delivery", "orders", "tills"}},
      {"till.closed", {"tills"}},
      {"sync.checksum", {"sync"}},
      {"payment_methods.updated", {"payment_methods", "catalog"}},
      {"floor.updated", {"floor"}},
      {"table.moved", {"floor"}},
      {"transfer.done", {"floor"}},
      {"booking.created", {"floor", "bookings"}},
      // The dot belongs to the prefix; case and the whole "resync" count.
      {"resync.now", {}},
      {"kitchen", {}},
      {"", {}},
      {"Order.created", {}},
      {"orders.created", {}},
      {"payment_method.updated", {}},
      {"refund.created", {}},
  };
  // The lists are compared in order as well: "order.created" has to give "delivery", "orders",
  // "tills" in that sequence.
  for (const auto& [type, views] : cases) EXPECT_EQ(views_for_event_type(type), views) << type;
}

TEST(EventViewsTest, AWrittenRowChangesTheViewOfItsWholeTypeWord) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"till", "tills"},
      {"order", "orders"},
      {"staff_drink", "orders"},
      {"refund", "refunds"},
      {"booking", "bookings"},
      {"delivery", "delivery"},
      {"open_ticket", "open_tickets"},
      {"kitchen_ticket", "kitchen"},
      {"cash_movement", "cash_movements"},
      {"table_occupancy", "floor"},
      {"payment_availability", "payment_methods"},
      {"menu_item", "catalog"},
      {"customer", "catalog"},
      {"", "catalog"},
      {"Till", "catalog"},
      {"tills", "catalog"},
  };
  // A row type without a view of its own falls back to "catalog", as "Till" and "tills" do,
  // whereas an unknown event type gives an empty list.
  for (const auto& [type, view] : cases) EXPECT_EQ(views_for_row_type(type), view) << type;
}

TEST(CloudRelayTest, KeysAndTopicsOfRelayedEvents) {
  EXPECT_EQ(cloud_relay_key("B1", "42"), "cloud:B1:42");
  EXPECT_EQ(cloud_relay_topic("booking.created"), "bookings");
  EXPECT_EQ(cloud_relay_topic("delivery.created"), "delivery");
  // A topic is one name: "booking.created" gives "bookings" without the "floor" of the view
  // lookup, and "ping" comes back unchanged.
  EXPECT_EQ(cloud_relay_topic("ping"), "ping");
}

}  // namespace
}  // namespace velto::sync
