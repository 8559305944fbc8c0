/*
 * Checks the delivery list's filter, order and signed-out error, and how the preparation minutes
 * fall back from a branch's settings row to a stored value. Rows go in as JSON text through the
 * fixture, and the views are reduced to short strings, so one comparison covers both which orders
 * are listed and in what sequence.
 */
#include "core/feeds/delivery_feed.h"

#include <gtest/gtest.h>

#include "core/delivery/delivery_test_orders.h"
#include "core/feeds/feeds_test_fixture.h"

namespace velto::feeds {
namespace {

// The number fills the last 12 digits of the id, so 2 ends in "000000000002"; the fixed part
// before it is 24 characters long, which is where listed() cuts.
std::string order_row(int n, std::string_view status, std::string_view created_at, bool with_org = true) {
  json::Value row = delivery::test::order_json();
  char id[40];
  std::snprintf(id, sizeof id, "d0d0d0d0-d0d0-4d0d-8d0d-%012d", n);
  row.set("id", std::string(id));
  row.set("status", std::string(status));
  row.set("created_at", std::string(created_at));
  if (!with_org) {
    row.as_object()->erase("org_id");
    row.as_object()->erase("updated_at");
  }
  return json::to_json(row);
}

class DeliveryFeed : public test::FeedsFixture {
 protected:
  // EXPECT_TRUE does not stop the test, so the list is checked again before it is read.
  std::vector<std::string> listed(std::optional<std::string> filter) {
    auto list = read_delivery_orders(*store, session, filter, "en");
    EXPECT_TRUE(list) << list.error().display();
    std::vector<std::string> out;
    if (list) {
      for (const auto& v : *list) out.push_back(v.id.substr(24) + " " + v.status);
    }
    return out;
  }
};

TEST_F(DeliveryFeed, StatusWordsMatchExactlyAndTheNewestComesFirst) {
  sign_in();
  put_row("delivery", "1", order_row(1, "ready", "2026-03-01T10:00:00Z"));
  // As text "12:30" would sort after row 3's "11:00"; as an instant it falls between rows 1 and 3.
  // This row also lacks org_id and updated_at and must still be read.
  put_row("delivery", "2", order_row(2, "preparing", "2026-03-01T12:30:00+02:00", false));  // 10:30Z
  put_row("delivery", "3", order_row(3, "Ready", "2026-03-01T11:00:00Z"));
  // The same instant as row 1, so the expected 1 before 4 shows that ties keep their reading
  // order.
  put_row("delivery", "4", order_row(4, "ready", "2026-03-01T10:00:00Z"));
  put_row("delivery", "5", R"({"id":"not an order"})");

  EXPECT_EQ(listed("ready, preparing"),
            (std::vector<std::string>{"000000000002 preparing", "000000000001 ready", "000000000004 ready"}));
  EXPECT_EQ(listed(""), std::vector<std::string>{});
  EXPECT_EQ(listed(" , "), std::vector<std::string>{});
  EXPECT_EQ(listed(std::nullopt).size(), 4u);

  session.set(std::nullopt);
  auto signed_out = read_delivery_orders(*store, session, std::nullopt, "en");
  ASSERT_FALSE(signed_out);
  EXPECT_EQ(signed_out.error().display(), "auth required: not signed in");
}

TEST_F(DeliveryFeed, PreparationMinutesFallBackUnlessTheSettingsRowHoldsAWholeNumber) {
  ASSERT_TRUE(store->kv_set("cache:delivery_prep_minutes", "+15"));
  // Only the whole number 25 wins over the stored "+15"; a fraction and a quoted number both give
  // 15.
  for (const auto& [value, minutes] : std::vector<std::pair<std::string, std::int64_t>>{
           {"25", 25}, {"25.5", 15}, {"\"25\"", 15}}) {
    SCOPED_TRACE(value);
    {
      // The inner scope gives the lock back before put_row takes it again.
      auto locked = store->store_lock();
      ASSERT_TRUE(locked.conn().exec("DELETE FROM sync_rows"));
    }
    put_row("branch_settings", test::kBranch, R"({"id":")" + std::string(test::kBranch) + R"(","delivery_prep_minutes":)" + value + "}");
    EXPECT_EQ(delivery::branch_delivery_prep_minutes(*store, test::kBranch), minutes);
  }
  // The trailing space makes the stored text unreadable as a number, and the result is 0.
  ASSERT_TRUE(store->kv_set("cache:delivery_prep_minutes", "15 "));
  EXPECT_EQ(delivery::delivery_prep_minutes(*store), 0);
}

}  // namespace
}  // namespace velto::feeds
