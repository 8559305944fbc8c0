#include "core/store/sync_rows.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"

namespace velto::store {
namespace {

class SyncRowsTest : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  std::shared_ptr<Store> store = schema::open_store("", clock).value();

  void exec(std::string_view sql) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(sql));
  }
};

TEST_F(SyncRowsTest, ReadsTheBranchsRowsOfOneTypeInIdOrderSkippingDataThatIsNotJson) {
  exec(R"sql(INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES
    ('open_ticket', 'b', 'B1', 1, '{"n":2}'),
    ('open_ticket', 'a', 'B1', 2, '{"n":1}'),
    ('open_ticket', 'c', 'B1', 3, 'not json'),
    ('open_ticket', 'd', 'B2', 4, '{"n":9}'),
    ('customer', 'e', 'B1', 5, '{"n":8}'))sql");

  std::vector<std::string> texts;
  for (const auto& v : sync_rows_read_type(*store, "B1", "open_ticket")) texts.push_back(json::to_string(v));
  EXPECT_EQ(texts, (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
  EXPECT_TRUE(sync_rows_of_type(*store, "B3", "open_ticket").value().empty());

  // One row by id: only that branch's and type's, none for data that is not JSON.
  EXPECT_EQ(json::to_string(sync_row_by_id(*store, "B1", "open_ticket", "a").value().value()), R"({"n":1})");
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "c").value(), std::nullopt);
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "d").value(), std::nullopt);
  EXPECT_EQ(sync_row_by_id(*store, "B1", "open_ticket", "e").value(), std::nullopt);
}

TEST_F(SyncRowsTest, AFailedReadIsAnErrorInTheStrictFormsAndNoRowsInTheLenientOne) {
  exec("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('t', 'a', 'B1', 1, '{}')");
  exec("ALTER TABLE sync_rows RENAME TO gone");

  auto strict = sync_rows_of_type(*store, "B1", "t");
  ASSERT_FALSE(strict);
  EXPECT_TRUE(strict.error().detail.starts_with("db: ")) << strict.error().detail;
  EXPECT_TRUE(sync_rows_read_type(*store, "B1", "t").empty());
  EXPECT_TRUE(sync_row_by_id(*store, "B1", "t", "a").error().detail.starts_with("db: "));
}

}  // namespace
}  // namespace velto::store
