/*
 * Runs the local appends against a real store and reads back the row, its bookkeeping and the
 * outbox. Each append goes through the fixture's `in_tx`, which commits on success and lets the
 * transaction roll back on an error, so the tests see what a caller would find afterwards. Feed
 * and peer rows are brought in through the same writer, before or after the local command, to show
 * which write wins and which rows stay apart.
 */
#include "core/ledger/local.h"

#include "core/ledger/apply.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

// Builds an item whose idempotency key equals its id: two calls with one id stand for a repeat of
// one command, two ids for two commands, even with the same `entity_id`. Passing nullopt as
// `entity_id` gives the item that the appends must refuse.
store::NewOutboxEntry item(std::string id, std::string op_type, std::string entity_type,
                           std::optional<std::string> entity_id) {
  store::NewOutboxEntry e;
  e.id = std::move(id);
  e.op_type = std::move(op_type);
  e.idempotency_key = e.id;
  e.payload = "{}";
  e.event_at = "2024-07-15T08:59:00Z";
  e.till_id = "T";
  e.entity_type = std::move(entity_type);
  e.entity_id = std::move(entity_id);
  return e;
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and an empty
// outbox; cases looped inside one test share a store.
class LocalAppendTest : public test::LedgerFixture {};

TEST_F(LocalAppendTest, AppendsQueueOnceAndWriteOnlyARowThatIsNotThereYet) {
  using Append = Result<std::int64_t> (*)(LedgerConn, const store::NewOutboxEntry&, const json::Value&);
  struct Case {
    // The pointer's type picks the overload of `ledger_append_local_order` without
    // `canonical_text`.
    Append append;
    const char* op;
    std::string_view type;
    const char* record;
    // Differs from `record` only in its amount (999 against 100), so a second write that went
    // through would show in `raw`.
    const char* second_record;
  };
  const Case cases[] = {
      {&ledger_append_local_order, "create_order", kOrder, R"({"idempotency_key":"E","id":"E","total_amount":100})",
       R"({"idempotency_key":"E","id":"E","total_amount":999})"},
      {&ledger_append_local_refund, "refund_order", kRefund, R"({"client_ref":"E","amount":100})",
       R"({"client_ref":"E","amount":999})"},
      {&ledger_local_cash_movement, "cash_movement", kCashMovement, R"({"client_ref":"E","amount":100})",
       R"({"client_ref":"E","amount":999})"},
  };
  for (const Case& c : cases) {
    // The three types keep their rows in separate tables and can all use the key "E", but they
    // share one outbox, where a repeated id would count as the same item. The type word in front
    // keeps the ids apart.
    const std::string prefix(c.type);
    const auto first = item(prefix + "-1", c.op, std::string(c.type), "E");
    const auto seq = in_tx([&](LedgerConn db) { return c.append(db, first, j(c.record)); }).value();
    // The same item again, with other contents: the seq of the first call comes back and no second
    // item is queued.
    EXPECT_EQ(in_tx([&](LedgerConn db) { return c.append(db, first, j(c.second_record)); }).value(), seq);
    // A new command for the same row is queued; the row stays as the first command wrote it.
    const auto second = in_tx([&](LedgerConn db) { return c.append(db, item(prefix + "-2", c.op, std::string(c.type), "E"), j(c.second_record)); });
    EXPECT_GT(second.value(), seq);
    const auto row = get(c.type, "E");
    ASSERT_TRUE(row) << c.op;
    EXPECT_EQ(row->origin, "local");
    EXPECT_EQ(row->raw, j(c.record)) << c.op;
    // Three appends leave two items: the first, its repeat (folded into it) and the second
    // command.
    EXPECT_EQ(one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE entity_type=?1", c.type), 2);
  }
}

TEST_F(LocalAppendTest, ARowTheFeedBroughtFirstStaysAsItIs) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kOrder, "K", j(R"({"idempotency_key":"K","id":"S"})"), LedgerWriteOrigin::ServerFeed(4));
  }));
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_append_local_order(db, item("c1", "create_order", "order", "K"), j(R"({"idempotency_key":"K","id":"K"})"));
  }));
  // The book is still the feed's: origin "server", srv_seq 4, not acked, no ack or peer seq. The
  // item is queued all the same, as the count below shows.
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 4, 0, {}, {}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);
}

// Two terminals with the same device code number their sales alike: the second sale made here
// must not fold the other terminal's sale that the feed brought earlier.
TEST_F(LocalAppendTest, ASaleSharingAnotherSalesOrderReferenceKeepsBoth) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kOrder, "THEIRS",
                         j(R"({"idempotency_key":"THEIRS","id":"S9","order_ref":"B1-0715-A3F-12","total_amount":500})"),
                         LedgerWriteOrigin::ServerFeed(30));
  }));
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_append_local_order(db, item("c1", "create_order", "order", "MINE"),
                                     j(R"({"idempotency_key":"MINE","id":"MINE","order_ref":"B1-0715-A3F-12","total_amount":700})"));
  }));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 2);
  // 500 + 700: both amounts stand. Had the sales been folded on their shared reference, one amount
  // would be missing.
  EXPECT_EQ(count("SELECT SUM(total_amount) FROM ledger_orders"), 1200);
  EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey='THEIRS'"), "S9");
}

// A sale the server made without a client key (or a peer's copy of it) shares its order reference
// with a sale made here. The local sale has no server id yet, so it is a different sale whichever
// arrives first: both rows stay and the till counts both.
TEST_F(LocalAppendTest, ASaleSharingAServerSalesOrderReferenceKeepsBothInEitherOrder) {
  // How the other sale arrives: as a feed row, as a peer's copy, or as a second sale made on this
  // terminal. Each is tried before and after the sale under test, which gives the six cases.
  enum class Road { feed, peer, local };
  struct Case {
    Road road;
    bool local_first;
  };
  const Case cases[] = {{Road::feed, false}, {Road::feed, true}, {Road::peer, false},
                        {Road::peer, true},  {Road::local, false}, {Road::local, true}};
  // The number goes into every key, till and reference of a case, so the six can share one store:
  // case 1 uses till T1, reference R-001 and the sales L1 and S1 (or M1).
  int n = 0;
  for (const Case& c : cases) {
    const std::string i = std::to_string(++n);
    SCOPED_TRACE("case " + i);
    const std::string till = "T" + i;
    // A piece of JSON put into both records, so that reference, till and status are equal and only
    // the ids and amounts tell the sales apart.
    const std::string ref = R"("order_ref":"R-00)" + i + R"(","till_id":")" + till + R"(","status":"completed")";
    auto mine = [&] {
      return in_tx([&](LedgerConn db) {
        return ledger_append_local_order(db, item("c" + i, "create_order", "order", "L" + i),
                                         j(R"({"idempotency_key":"L)" + i + R"(","id":"L)" + i + R"(","total_amount":500,)" + ref + "}"));
      });
    };
    // The return type is spelled out because the writers return different values; each road drops
    // its value and keeps only success or the error.
    auto theirs = [&]() -> Result<void> {
      // Has an `id` but no `idempotency_key`, as for a sale made without a client key. The local
      // road doesn't use it and builds its own record with both.
      const std::string record =
          R"({"seq":3,"created_at":"2024-07-15T05:55:00Z","id":"S)" + i + R"(","total_amount":900,)" + ref + "}";
      switch (c.road) {
        case Road::feed:
          return in_tx([&](LedgerConn db) -> Result<void> {
            auto r = ledger_apply_feed_row(db, kOrder, j(record), 3, FeedApplyContext{});
            if (!r) return fail(std::move(r.error()));
            return {};
          });
        case Road::peer:
          return in_tx([&](LedgerConn db) -> Result<void> {
            auto r = ledger_upsert(db, kOrder, "S" + i, j(record), LedgerWriteOrigin::Peer(3));
            if (!r) return fail(std::move(r.error()));
            return {};
          });
        case Road::local:
          return in_tx([&](LedgerConn db) -> Result<void> {
            const std::string other = R"({"idempotency_key":"M)" + i + R"(","id":"M)" + i + R"(","total_amount":900,)" + ref + "}";
            auto r = ledger_append_local_order(db, item("m" + i, "create_order", "order", "M" + i), j(other));
            if (!r) return fail(std::move(r.error()));
            return {};
          });
      }
      return {};
    };
    if (c.local_first) {
      ASSERT_TRUE(mine());
      ASSERT_TRUE(theirs());
    } else {
      ASSERT_TRUE(theirs());
      ASSERT_TRUE(mine());
    }
    // Two rows and 500 + 900 = 1400 in the case's own till; a fold would leave one row and one
    // amount.
    EXPECT_EQ(one<std::int64_t>("SELECT COUNT(*) FROM ledger_orders WHERE till_id=?1", till), 2);
    EXPECT_EQ(one<std::int64_t>("SELECT SUM(total_amount) FROM ledger_orders WHERE till_id=?1", till), 1400);
    EXPECT_EQ(one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE entity_id=?1", "L" + i), 1);
  }
}

TEST_F(LocalAppendTest, OpeningATillRewritesItsRowAndMarksItComplete) {
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_upsert(db, kTill, "T", j(R"({"id":"T","status":"open","opening_cash":1})"), LedgerWriteOrigin::ServerFeed(5));
  }));
  // Sets by hand what the feed write left unset, so the checks below can tell a column that was
  // kept from one that was cleared.
  exec("UPDATE ledger_tills SET acked=1, srv_raw='{}'");
  ASSERT_TRUE(in_tx([&](LedgerConn db) {
    return ledger_append_local_till(db, item("o1", "open_till", "till", "T"), j(R"({"id":"T","status":"open","opening_cash":2})"));
  }));
  // Origin turns "local", while srv_seq 5 and acked 1 survive the rewrite. The next check shows
  // the new opening cash of 2 and the complete flag, and that the stored `srv_raw` is gone.
  EXPECT_EQ(book(kTill, "T"), (Book{"local", 5, 1, {}, {}}));
  EXPECT_EQ((one<std::int64_t, std::int64_t, std::optional<std::string>>(
                "SELECT complete, opening_cash, srv_raw FROM ledger_tills WHERE id='T'")),
            std::make_tuple(std::int64_t{1}, std::int64_t{2}, std::optional<std::string>()));
}

TEST_F(LocalAppendTest, AnItemWithoutItsRowIsRefusedAndAFailedWriteTakesTheItemWithIt) {
  auto refused = in_tx([&](LedgerConn db) {
    return ledger_append_local_order(db, item("c1", "create_order", "order", std::nullopt), j("{}"));
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail, "create_order names its row");
  auto till = in_tx([&](LedgerConn db) {
    return ledger_append_local_till(db, item("o1", "open_till", "till", std::nullopt), j("{}"));
  });
  ASSERT_FALSE(till);
  EXPECT_EQ(till.error().detail, "open_till names its till");

  // The row's write fails after the item was queued: the caller's rollback drops both.
  exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ledger_refunds BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
  auto failed = in_tx([&](LedgerConn db) {
    return ledger_append_local_refund(db, item("r1", "refund_order", "refund", "R"), j(R"({"client_ref":"R"})"));
  });
  ASSERT_FALSE(failed);
  // The trigger's own text comes through behind "db: ", which shows that the append failed at the
  // row's insert and not at an earlier check.
  EXPECT_EQ(failed.error().detail, "db: disk on fire");
  // Zero also covers the two refusals above: neither of them queued anything.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_refunds"), 0);
}

}  // namespace
}  // namespace velto::ledger
