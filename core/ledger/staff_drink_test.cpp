/*
 * Drives upsert_staff_drink_row and queue_staff_drink_op against the fixture's database and reads
 * the rows back with plain SQL. Each write goes through in_tx, so what a test then reads is what a
 * finished transaction left behind. The first two tests cover how a record becomes a row and when
 * it is skipped or replaced; the last covers the drink row and its outbox item standing or falling
 * together.
 */
#include "core/ledger/staff_drink.h"

#include "core/ledger/ledger_test_fixture.h"

namespace velto::ledger {
namespace {

using test::j;

class StaffDrinkTest : public test::LedgerFixture {
 protected:
  // Success is asserted even for records that write no row, so a skipped record counts as a normal
  // result and not an error. The assertion returns from this helper only; the calling test runs on
  // after a failure.
  void upsert(const std::string& record, std::string_view origin = "local") {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return upsert_staff_drink_row(db, j(record), origin); }));
  }
};

TEST_F(StaffDrinkTest, ColumnsFollowTheirRules) {
  struct Case {
    std::string fields;
    std::string business_date;
    std::int64_t quantity;
    std::string recorded_at;
  };
  // A timestamp is cut to its first ten bytes, the day. In the last case "2024-05-0" takes nine
  // bytes and the next character takes bytes ten and eleven, so a cut at ten would split it. For
  // the quantity, -1 is raised to 0, while a fraction, a string, a missing value and
  // 9223372036854775808 (one past the largest int64) all give 1.
  const Case cases[] = {
      {R"("business_date":"2024-05-01T09:30:00+03:00","quantity":2,"recorded_at":"r")", "2024-05-01", 2, "r"},
      {R"("business_date":"2024-05-01","quantity":0)", "2024-05-01", 0, ""},
      {R"("business_date":"2024-05-01","quantity":-1)", "2024-05-01", 0, ""},
      {R"("business_date":"2024-05-01","quantity":1.5)", "2024-05-01", 1, ""},
      {R"("business_date":"2024-05-01","quantity":"2")", "2024-05-01", 1, ""},
      {R"("business_date":"2024-05-01","quantity":9223372036854775808)", "2024-05-01", 1, ""},
      {R"("business_date":"2024-05-01")", "2024-05-01", 1, ""},
      // A cut inside a character would leave broken text: such a day stays whole.
      {"\"business_date\":\"2024-05-0\xc3\xa9x\"", "2024-05-0\xc3\xa9x", 1, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Rows of earlier cases stay in the table, so each case needs an id of its own to read back.
    const std::string id = "d" + std::to_string(n++);
    upsert(R"({"id":")" + id + R"(","branch_id":"B1",)" + c.fields + "}");
    EXPECT_EQ((one<std::string, std::int64_t, std::string>(
                  "SELECT business_date, quantity, recorded_at FROM ledger_staff_drinks WHERE id=?1", id)),
              std::make_tuple(c.business_date, c.quantity, c.recorded_at))
        << c.fields;
  }
}

TEST_F(StaffDrinkTest, IncompleteRecordsWriteNothingAndALaterSideReplacesTheRow) {
  // An empty id, a missing branch and a business date that is not text each stop the write.
  upsert(R"({"id":"","branch_id":"B1","business_date":"2024-05-01"})");
  upsert(R"({"id":"x","business_date":"2024-05-01"})");
  upsert(R"({"id":"x","branch_id":"B1","business_date":7})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_staff_drinks"), 0);

  upsert(R"({"id":"x","branch_id":"B1","business_date":"2024-05-01","note":"first"})", "local");
  upsert(R"({"id":"x","branch_id":"B1","business_date":"2024-05-02","note":"second"})", "server");
  // The query has no WHERE, as the two writes share the id "x" and leave one row. Its raw text has
  // the keys in byte order, not in the order given.
  EXPECT_EQ((one<std::string, std::string, std::string>("SELECT origin, business_date, raw FROM ledger_staff_drinks")),
            std::make_tuple(std::string("server"), std::string("2024-05-02"),
                            std::string(R"({"branch_id":"B1","business_date":"2024-05-02","id":"x","note":"second"})")));
}

TEST_F(StaffDrinkTest, ARecordedDrinkIsQueuedWithItsRowOrNotAtAll) {
  store::NewOutboxEntry e;
  e.id = "cmd-1";
  e.op_type = "record_staff_drink";
  e.idempotency_key = "cmd-1";
  e.payload = "{}";
  e.event_at = "2024-07-15T08:59:00Z";
  const auto drink = j(R"({"id":"x","branch_id":"B1","business_date":"2024-07-15"})");
  EXPECT_GT(in_tx([&](LedgerConn db) { return queue_staff_drink_op(db, e, drink); }).value(), 0);
  EXPECT_EQ(one<std::string>("SELECT origin FROM ledger_staff_drinks"), "local");

  // ABORT undoes just the failing insert and leaves the transaction open, so a drink row already
  // written in it can vanish only through the rollback.
  exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'full'); END");
  e.id = "cmd-2";
  const auto other = j(R"({"id":"y","branch_id":"B1","business_date":"2024-07-15"})");
  auto r = in_tx([&](LedgerConn db) { return queue_staff_drink_op(db, e, other); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().detail, "db: full");
  // The one row left is "x" from the first command.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_staff_drinks"), 1);
}

}  // namespace
}  // namespace velto::ledger
