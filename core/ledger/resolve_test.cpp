#include "core/ledger/resolve.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

class ResolveTest : public test::LedgerFixture {
 protected:
  void write(std::string_view type, std::string_view key, std::string_view record, LedgerWriteOrigin origin) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
  std::string resolve(std::string_view type, std::string_view record, std::string_view given) {
    return in_tx([&](LedgerConn db) { return ledger_resolve_key(db, type, j(record), given); }).value();
  }
  std::vector<std::string> okeys() {
    auto locked = store->store_lock();
    return locked.conn().query_all<std::string>("SELECT okey FROM ledger_orders ORDER BY okey").value();
  }
  std::string entity_of(std::int64_t seq) {
    return one<std::string>("SELECT entity_id FROM outbox WHERE seq=?1", seq);
  }
};

TEST_F(ResolveTest, ServerIdRowFoldsIntoTheClientKeyRow) {
  write(kOrder, "S", R"({"id":"S","total_amount":100})", LedgerWriteOrigin::ServerFeed(5));
  write(kOrder, "K", R"({"idempotency_key":"K","id":"K","total_amount":100})", LedgerWriteOrigin::Local());
  exec("UPDATE ledger_orders SET acked=1 WHERE okey='K'");
  const auto item = queue("i1", "void_order", "order", "S", "{}", "acked");

  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K","id":"S"})", "S"), "K");
  EXPECT_EQ(okeys(), std::vector<std::string>{"K"});
  EXPECT_EQ(entity_of(item), "K");  // items of every status follow
  EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey='K'"), "S");
  EXPECT_EQ(std::get<1>(book(kOrder, "K")), 5);
  EXPECT_EQ(std::get<2>(book(kOrder, "K")), 1);
}

TEST_F(ResolveTest, AServerIdRowAloneIsRekeyedToTheClientKeyWithItsLegsAndItems) {
  write(kOrder, "S", R"({"id":"S","payment_legs":[{"method":"cash","amount":100}]})", LedgerWriteOrigin::ServerFeed(3));
  const auto item = queue("i1", "void_order", "order", "S");
  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K","id":"S"})", "S"), "K");
  EXPECT_EQ(okeys(), std::vector<std::string>{"K"});
  EXPECT_EQ(entity_of(item), "K");
  EXPECT_EQ(std::get<1>(book(kOrder, "K")), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_payments WHERE okey='K'"), 1);
}

// Two terminals whose device codes collide give two different sales the same order reference.
// Neither may absorb the other, whatever road the second one arrives by.
TEST_F(ResolveTest, SalesThatOnlyShareAnOrderReferenceStaySeparate) {
  const std::string ref = R"("order_ref":"B1-0715-A3F-7")";
  write(kOrder, "K1", R"({"idempotency_key":"K1","id":"K1",)" + ref + "}", LedgerWriteOrigin::Local());
  // The other terminal's sale through the feed: its own client key and server id.
  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K2","id":"S2",)" + ref + "}", "K2"), "K2");
  write(kOrder, "K2", R"({"idempotency_key":"K2","id":"S2",)" + ref + "}", LedgerWriteOrigin::ServerFeed(8));
  // A third sale made here later.
  write(kOrder, "K3", R"({"idempotency_key":"K3","id":"K3",)" + ref + "}", LedgerWriteOrigin::Local());
  // A server-made order without client key but with a server id of its own.
  write(kOrder, "S4", R"({"id":"S4",)" + ref + "}", LedgerWriteOrigin::ServerFeed(9));
  EXPECT_EQ(okeys(), (std::vector<std::string>{"K1", "K2", "K3", "S4"}));

  // The server's copy of K1 itself still folds by identity.
  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K1","id":"S1",)" + ref + "}", "K1"), "K1");
  EXPECT_EQ(okeys().size(), 4u);
}

TEST_F(ResolveTest, AnOrderReferenceRowWithoutIdentityOfItsOwnFolds) {
  const std::string ref = R"("order_ref":"R-1")";
  // An earlier server version that carried neither the client key nor the server's id yet.
  write(kOrder, "OLD", R"({"order_ref":"R-1","total_amount":5})", LedgerWriteOrigin::Server());
  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K","id":"S",)" + ref + "}", "K"), "K");
  EXPECT_EQ(okeys(), std::vector<std::string>{"K"});
}

TEST_F(ResolveTest, WhenNoRowHasTheTargetTheRowWithQueuedIntentIsKept) {
  // The settled ticket's local row (a void queued for it) and the server's row of the same sale.
  write(kOrder, "T", R"({"idempotency_key":"T","id":"T","status":"completed","local":true})", LedgerWriteOrigin::Local());
  write(kOrder, "S", R"({"id":"S","status":"completed"})", LedgerWriteOrigin::ServerFeed(7));
  const auto item = queue("v1", "void_order", "order", "T");
  EXPECT_EQ(resolve(kOrder, R"({"idempotency_key":"K","id":"S","open_ticket_id":"T"})", "K"), "K");
  EXPECT_EQ(okeys(), std::vector<std::string>{"K"});
  EXPECT_EQ(entity_of(item), "K");
  const auto row = get(kOrder, "K");
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->raw.find("local") != nullptr);  // the terminal's record, not the server's
  EXPECT_EQ(row->srv_seq, 7);
  EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey='K'"), "S");
}

// Every road by which a stored sale is found leads to it; a sale found by none is new and stands
// under its client key, or the given key without one.
TEST_F(ResolveTest, EachRoadToAStoredSaleFindsIt) {
  write(kOrder, "K1", R"({"idempotency_key":"K1","id":"K1"})", LedgerWriteOrigin::Local());
  write(kOrder, "S2", R"({"id":"S2"})", LedgerWriteOrigin::ServerFeed(2));
  write(kOrder, "K3", R"({"idempotency_key":"K3","id":"S3"})", LedgerWriteOrigin::ServerFeed(3));
  write(kOrder, "T4", R"({"idempotency_key":"T4","id":"T4"})", LedgerWriteOrigin::Local());
  write(kOrder, "OLD", R"({"order_ref":"R-5"})", LedgerWriteOrigin::Server());
  struct Case {
    const char* record;
    const char* given;
    const char* found;
  };
  const Case cases[] = {
      {R"({"id":"X"})", "K1", "K1"},                              // the given key
      {R"({"idempotency_key":"K1","id":"X"})", "G", "K1"},        // the client key
      {R"({"id":"S2"})", "G", "S2"},                              // the server id as a key
      {R"({"id":"S3"})", "G", "K3"},                              // the server id column
      {R"({"id":"X","open_ticket_id":"T4"})", "G", "T4"},         // the open ticket
      {R"({"id":"X","order_ref":"R-5"})", "G", "OLD"},            // the order reference
      {R"({"idempotency_key":"N","id":"X","order_ref":"R-9"})", "G", "N"},  // none: the client key
      {R"({"id":"X"})", "G", "G"},                                // none, no client key: the given key
  };
  for (const Case& c : cases) {
    bool none_found = false;
    const auto key =
        in_tx([&](LedgerConn db) { return ledger_resolve_key(db, kOrder, j(c.record), c.given, &none_found); });
    ASSERT_TRUE(key) << c.record;
    EXPECT_EQ(*key, c.found) << c.record;
    EXPECT_EQ(none_found, std::string_view(c.found) == "N" || std::string_view(c.found) == "G") << c.record;
  }
  EXPECT_EQ(okeys(), (std::vector<std::string>{"K1", "K3", "OLD", "S2", "T4"}));
}

TEST_F(ResolveTest, TillsAndUnknownRecordsKeepTheGivenKey) {
  write(kTill, "T1", R"({"id":"T1"})", LedgerWriteOrigin::Local());
  EXPECT_EQ(resolve(kTill, R"({"id":"T2","client_ref":"C"})", "T1"), "T1");
  EXPECT_EQ(resolve(kCashMovement, "{}", "G"), "G");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_cash"), 0);
  // A refund found by its server id under another key keeps that key when it names no client key.
  write(kRefund, "R1", R"({"client_ref":"R1","id":"SR"})", LedgerWriteOrigin::Server());
  EXPECT_EQ(resolve(kRefund, R"({"id":"SR"})", "SR"), "R1");
}

}  // namespace
}  // namespace velto::ledger
