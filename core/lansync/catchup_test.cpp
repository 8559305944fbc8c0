// Two terminals, each on its own store and the same manual clock, catching up through handle_sync.
#include "core/lansync/catchup.h"

#include <gtest/gtest.h>

#include <map>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/uuid.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/lansync_test_fixture.h"
#include "core/lan/lan_frames.h"
#include "core/lan/lan_links.h"
#include "core/lansync/peer_rows.h"
#include "core/ledger/writer.h"
#include "base/sqlite/transaction.h"
#include "core/store/outbox.h"
#include "core/lansync/mirror_pass.h"
#include "core/print/kitchen_ids.h"
#include "core/store/lan_keys.h"

namespace velto::lansync {
namespace {

using test::kBranch;
using test::Terminal;

constexpr std::string_view kTill = "5b0e7c1a-1111-4c3b-9d2e-000000000001";

class CatchupTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  Terminal a{dir, clock, "a"};
  Terminal b{dir, clock, "b"};

  std::int64_t now() const { return clock.now_unix_millis(); }

  // A sale of terminal `t` as its outbox would have mirrored it: logged with its command attached.
  LogEntry sale(const std::string& okey, std::int64_t total = 500) {
    const std::string cmd = R"({"op":"create_order","teller_id":"u1","request":{"idempotency_key":")" + okey +
                            R"(","branch_id":")" + std::string(kBranch) + R"(","till_id":")" + std::string(kTill) +
                            R"(","items":[],"payment_method":"cash","total_amount":)" + std::to_string(total) + "}}";
    return LogEntry{"create_order:" + okey, "orders", "order.created", "{}", cmd, "dev-x", now()};
  }
  LogEntry void_of(const std::string& okey) {
    const std::string cmd = R"({"op":"void_order","order_id":")" + okey +
                            R"(","request":{"idempotency_key":"v-)" + okey + R"(","reason":"mistake","voided_at":"2024-07-15T10:00:00Z"}})";
    return LogEntry{"void_order:v-" + okey, "orders", "order.voided", "{}", cmd, "dev-x", now()};
  }
  static void log(Terminal& t, const LogEntry& e, std::int64_t received) {
    auto locked = t.store->store_lock();
    ASSERT_TRUE(lan_log_record(locked.conn(), kBranch, e, received).value());
  }
  static lan::LanMessage message_of(const LogEntry& e) {
    lan::LanMessage m;
    m.msg_id = Uuid::v4().to_string();
    m.topic = e.topic;
    m.event_type = e.event_type;
    m.data = e.data;
    m.replay_op = e.replay_op;
    m.sender_id = e.origin;
    m.sent_at_ms = e.sent_at_ms;
    m.branch_id = std::string(kBranch);
    return m;
  }
  std::string order_status(Terminal& t, const std::string& okey) {
    return t.text("SELECT json_extract(raw, '$.status') FROM ledger_orders WHERE okey='" + okey + "'");
  }
};

TEST_F(CatchupTest, EqualLogsExchangeOnlyTheDigest) {
  const LogEntry e = sale(Uuid::v4().to_string());
  log(a, e, now());
  log(b, e, now());
  EXPECT_EQ(test::converse(a, b), 1);
}

TEST_F(CatchupTest, EntriesEachSideLacksAreOfferedLoggedAndAppliedOnce) {
  const std::string o1 = Uuid::v4().to_string(), o2 = Uuid::v4().to_string();
  log(a, sale(o1), now());
  log(b, sale(o2), now());
  test::converse(a, b);
  EXPECT_EQ(a.digest().buckets, b.digest().buckets);
  // Each holds the other's sale as a local order row with one mirror item.
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + o2 + "' AND origin='local'"), 1);
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + o1 + "' AND origin='local'"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror' AND id='lanmirror:create_order:" + o2 + "'"), 1);
  ASSERT_EQ(a.heard.size(), 1u);
  EXPECT_EQ(a.heard[0].event_type, "order.created");
  // Nothing more to trade: a second push applies nothing again.
  EXPECT_EQ(test::converse(b, a), 1);
  EXPECT_EQ(a.heard.size(), 1u);
}

// A sale's command exactly as the mirroring pass builds it from the checkout's queued item.
TEST_F(CatchupTest, ASaleAsTheCheckoutQueuesItIsWrittenAsALocalOrderOnThePeer) {
  const std::string okey = Uuid::v4().to_string();
  const std::string cmd =
      R"({"device_code":null,"device_id":"d0000000-0000-4000-8000-00000000000c","op":"create_order","request":{"amount_tendered":100000,"branch_id":")" +
      std::string(kBranch) + R"(","change_given":98500,"created_at":"2024-07-15T09:00:00Z","device_id":"d0000000-0000-4000-8000-00000000000c",)"
      R"("idempotency_key":")" + okey + R"(","items":[{"addons":[],"menu_item_id":"00000001-0000-4000-8000-000000000000",)"
      R"("optional_field_ids":[],"quantity":1,"unit_price":1500}],"payment_method":"cash","subtotal":1500,"tax_amount":0,)"
      R"("till_id":")" + std::string(kTill) + R"(","total_amount":1500},"teller_id":"90000000-0000-4000-8000-0000000000a1"})";
  a.hooks->on_message(message_of(LogEntry{"create_order:" + okey, "orders", "order.created", "{}", cmd, "dev-x", now()}));
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + okey + "' AND origin='local'"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 1);
}

// One side pruned an old entry, the other still offers it: it is neither logged nor applied again.
TEST_F(CatchupTest, AnEntryOnePeerPrunedDoesNotComeBackFromTheOther) {
  const std::string okey = Uuid::v4().to_string();
  const LogEntry e = sale(okey);
  log(a, e, now());
  log(b, e, now() + 5'000'000);  // b received it later: by receipt time it would outlive a's copy
  clock.advance(std::chrono::milliseconds(kLogRetentionMs + 1));
  test::converse(a, b);  // a's tick prunes first, then b offers
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), 0);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders"), 0);
  EXPECT_TRUE(a.heard.empty());
  // The mirror image: b pushes; a has nothing, b's entry is still too old for a.
  test::converse(b, a);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), 0);
  EXPECT_TRUE(a.heard.empty());
}

TEST_F(CatchupTest, AFailedApplyLeavesTheEntryUnloggedAndTheNextOfferAppliesIt) {
  const std::string okey = Uuid::v4().to_string();
  log(b, sale(okey), now());
  a.exec("CREATE TRIGGER refuse_mirror BEFORE INSERT ON outbox WHEN NEW.op_type='lan_mirror' "
         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  test::converse(b, a);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), 0);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders"), 0);
  a.exec("DROP TRIGGER refuse_mirror");
  test::converse(b, a);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + okey + "'"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 1);
}

TEST_F(CatchupTest, ARelayedMessageWhoseApplyFailsIsNotLoggedSoItsRelayAgainApplies) {
  const std::string okey = Uuid::v4().to_string();
  const lan::LanMessage m = message_of(sale(okey));
  a.exec("CREATE TRIGGER refuse_mirror BEFORE INSERT ON outbox WHEN NEW.op_type='lan_mirror' "
         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  a.hooks->on_message(m);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log"), 0);
  a.exec("DROP TRIGGER refuse_mirror");
  a.hooks->on_message(m);
  a.hooks->on_message(m);  // a duplicate applies nothing
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + okey + "'"), 1);
  EXPECT_EQ(a.heard.size(), 1u);
}

// A void relayed live can reach a terminal before its sale, which the catch-up brings later.
TEST_F(CatchupTest, AVoidBeforeItsSaleLeavesTheSaleVoidedInEitherOrder) {
  const std::string first = Uuid::v4().to_string(), second = Uuid::v4().to_string();
  // Void first (relayed), the sale by catch-up.
  a.hooks->on_message(message_of(void_of(first)));
  log(b, sale(first), now());
  test::converse(b, a);
  EXPECT_EQ(order_status(a, first), "voided");
  // The sale first, then the void.
  a.hooks->on_message(message_of(sale(second)));
  a.hooks->on_message(message_of(void_of(second)));
  EXPECT_EQ(order_status(a, second), "voided");
  EXPECT_EQ(a.text("SELECT origin FROM ledger_orders WHERE okey='" + second + "'"), "local");
}

// Two terminals that sold apart (A: 30 sales, a refund, a cash movement; B: 20 sales, one voided;
// a kitchen round of a third terminal, its bump heard by B alone) end with each other's sales once, equal digests and the
// same kitchen cache, whichever pushes first.
TEST_F(CatchupTest, TerminalsThatSoldApartConvergeOnOneDialogue) {
  const auto own = [&](Terminal& t, const LogEntry& e) {
    lan::LanMessage m = message_of(e);
    t.hooks->record_own(m);  // as the node logs what it sends
  };
  std::vector<std::string> sold_a, sold_b;
  for (int i = 0; i < 30; ++i) own(a, sale(sold_a.emplace_back(Uuid::v4().to_string())));
  own(a, LogEntry{"refund_order:r1", "orders", "order.refunded", "{}",
                  R"({"op":"refund_order","teller_id":"u1","request":{"client_ref":"r1","amount":100,"method":"cash"}})",
                  "", now()});
  own(a, LogEntry{"cash_movement:c1", "orders", "till.cash_movement", "{}",
                  R"({"op":"cash_movement","teller_id":"u1","till_id":"t1","request":{"client_ref":"c1","amount":700}})",
                  "", now()});
  const std::string kitchen = R"({"id":"k1","kitchen_ref":null,"table_label":null,"round_number":1,"source_type":"open_ticket",)"
                              R"("status":"firing","created_at":"2024-07-15T09:00:00Z","items":[{"id":"i1","name":"Wrap","qty":1,)"
                              R"("size_label":null,"modifiers":[],"notes":null,"station_id":null,"station_name":null,"bumped":false,"combo":null}]})";
  for (int i = 0; i < 20; ++i) own(b, sale(sold_b.emplace_back(Uuid::v4().to_string())));
  own(b, void_of(sold_b[3]));
  // A third terminal fired a round both heard live, then bumped its line while only B heard it.
  const lan::LanMessage fired = message_of(LogEntry{"", "kitchen", "kitchen.fired", kitchen, std::nullopt, "dev-c", now()});
  a.hooks->on_message(fired);
  b.hooks->on_message(fired);
  b.hooks->on_message(message_of(LogEntry{"", "kitchen", "kitchen.item_bumped", R"({"item_id":"i1"})",
                                          R"({"op":"bump_kitchen_item","teller_id":"u1","item_id":"i1"})", "dev-c", now()}));

  test::converse(b, a);
  EXPECT_EQ(a.digest().buckets, b.digest().buckets);
  EXPECT_EQ(a.digest().log_count, 55);
  for (const std::string& o : sold_b) EXPECT_EQ(a.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + o + "' AND origin='local'"), 1);
  for (const std::string& o : sold_a) EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledger_orders WHERE okey='" + o + "' AND origin='local'"), 1);
  EXPECT_EQ(order_status(a, sold_b[3]), "voided");
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledger_refunds WHERE rkey='r1'"), 1);
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledger_cash WHERE ckey='c1'"), 1);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 22);  // 20 sales, the void, the bump
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 33);
  const std::string cache_a = a.text("SELECT v FROM kv WHERE k='cache:kds:lan'");
  EXPECT_EQ(cache_a, b.text("SELECT v FROM kv WHERE k='cache:kds:lan'"));
  EXPECT_NE(cache_a.find(R"("status":"ready")"), std::string::npos);
  // A second push trades nothing more.
  EXPECT_EQ(test::converse(a, b), 1);
}

// B holds 2,500 entries A lacks and A 40 that B lacks: B answers A's digest with haves of at most
// 1000 keys, and A offers each of its own 40 once over all of them (not once a have), wanting each
// of B's once.
TEST_F(CatchupTest, OverAThousandDifferingKeysEachEntryIsOfferedAndWantedOnce) {
  const auto note = [&](std::string_view side, int i) {
    return LogEntry{"note:" + std::string(side) + std::to_string(i), "orders", "order.noted", "{}", std::nullopt,
                    "dev-" + std::string(side), now()};
  };
  {
    auto locked = b.store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx);
    for (int i = 0; i < 2500; ++i) ASSERT_TRUE(lan_log_record(locked.conn(), kBranch, note("b", i), now()).value());
    ASSERT_TRUE(tx->commit());
  }
  for (int i = 0; i < 40; ++i) log(a, note("a", i), now());

  const auto haves = b.hooks->handle_sync(*a.hooks->lan_sync_tick());
  ASSERT_GE(haves.size(), 3u);
  std::map<std::string, int> offered, wanted;
  for (const json::Value& have : haves) {
    const auto h = std::get<Have>(decode_sync_body(have).value());
    EXPECT_LE(h.keys.size(), 1000u);
    for (const json::Value& answer : a.hooks->handle_sync(have)) {
      const SyncBody body = decode_sync_body(answer).value();
      if (const auto* o = std::get_if<Offer>(&body)) {
        for (const LogEntry& e : o->entries) ++offered[e.key];
      } else {
        for (const std::string& k : std::get<Want>(body).keys) ++wanted[k];
      }
    }
  }
  EXPECT_EQ(offered.size(), 40u);
  EXPECT_EQ(wanted.size(), 2500u);
  for (const auto& [key, n] : offered) EXPECT_EQ(n, 1) << key;
  for (const auto& [key, n] : wanted) EXPECT_EQ(n, 1) << key;

  test::converse(a, b);
  EXPECT_EQ(a.digest(), b.digest());
  EXPECT_EQ(a.digest().log_count, 2540);
}

// One bucket holding more than 1000 keys on each side goes in haves of 1000 keys of that bucket
// alone; the peer offers what it holds there against each slice, so entries the other holds come
// again and are refused by the log: after one dialogue both hold every entry once, each applied
// once, and the digests are equal.
TEST_F(CatchupTest, ABucketOfMoreThanAThousandKeysConvergesWithEachEntryAppliedOnce) {
  const auto keys_in_bucket = [](std::string_view prefix, int n, std::uint32_t bucket) {
    std::vector<std::string> out;
    for (int i = 0; static_cast<int>(out.size()) < n; ++i) {
      std::string key = std::string(prefix) + std::to_string(i);
      if (store::lan_key_bucket(store::lan_key_hash(key)) == bucket) out.push_back(std::move(key));
    }
    return out;
  };
  const auto entry = [&](const std::string& key) {
    return LogEntry{key, "orders", "order.noted", "{}", std::nullopt, "dev-x", now()};
  };
  const auto log_all = [&](Terminal& t, const std::vector<std::string>& keys) {
    auto locked = t.store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx);
    for (const std::string& k : keys) ASSERT_TRUE(lan_log_record(locked.conn(), kBranch, entry(k), now()).value());
    ASSERT_TRUE(tx->commit());
  };
  const std::vector<std::string> shared = keys_in_bucket("note:both", 1500, 5);
  const std::vector<std::string> only_a = keys_in_bucket("note:a", 30, 5);
  const std::vector<std::string> only_b = keys_in_bucket("note:b", 20, 5);
  log_all(a, shared);
  log_all(b, shared);
  log_all(a, only_a);
  log_all(b, only_b);

  test::converse(a, b);
  EXPECT_EQ(a.digest(), b.digest());
  EXPECT_EQ(a.digest().log_count, 1550);
  EXPECT_EQ(a.heard.size(), 20u);
  EXPECT_EQ(b.heard.size(), 30u);
  EXPECT_EQ(a.count("SELECT COUNT(*) - COUNT(DISTINCT key) FROM lan_log"), 0);
  EXPECT_EQ(test::converse(b, a), 1);  // nothing more to trade
}

// A command queued here more than 35 h ago is logged by the mirroring pass but refused by a peer
// (the age rule): it never reaches the peer, and stays queued here for the service, which is what
// carries it. A younger one reaches the peer.
TEST_F(CatchupTest, AQueuedCommandPastTheAgeRuleStaysQueuedForTheServiceAndOnlyAYoungerOneReachesPeers) {
  struct Case {
    std::string queued_at;
    bool reaches_peer;
  };
  const Case cases[] = {{"2024-07-13T21:30:00Z", false},   // 35 h 30 min before the clock's now
                        {"2024-07-13T23:30:00Z", true}};   // 33 h 30 min before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queued_at);
    const std::string id = Uuid::v4().to_string();
    {
      store::NewOutboxEntry e;
      e.id = id;
      e.op_type = "bump_kitchen";
      e.idempotency_key = id;
      e.payload = R"({"item_id":")" + id + "\"}";
      e.event_at = c.queued_at;
      e.user_id = "u1";
      auto locked = a.store->store_lock();
      ASSERT_TRUE(store::outbox_insert(locked, e));
    }
    MirrorPass pass;
    ASSERT_EQ(pass.run(MirrorPassEnv{*a.store, std::string(kBranch), a.device_id, 0, DateTime::from_unix_millis(now()),
                                     now()}),
              1u);
    test::converse(a, b);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM lan_log WHERE key='kline:" + id + "'"), c.reaches_peer ? 1 : 0);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror' AND id LIKE '%" + id + "'"),
              c.reaches_peer ? 1 : 0);
    EXPECT_EQ(a.text("SELECT status FROM outbox WHERE id='" + id + "'"), "pending");
  }
}

// A round a peer missed live comes back from the catch-up under the id the live broadcast gave it:
// a new bill's first round under its bill's id, an added round under the round's own.
TEST_F(CatchupTest, ACaughtUpRoundKeepsTheKitchenIdOfItsLiveBroadcast) {
  struct Case {
    const char* what;
    const char* op;
    std::string payload;
    std::string source;  // what the live broadcast names the round's kitchen ticket by
  };
  const std::string bill = Uuid::v4().to_string();
  const std::string round_key = Uuid::v4().to_string();
  const std::string round_id = Uuid::v4().to_string();
  const std::string item = R"([{"menu_item_id":"3e1a0000-0000-4000-8000-000000000001","quantity":1,"unit_price":4500}])";
  const Case cases[] = {
      {"a new bill", "open_ticket",
       R"({"ticket_id":")" + bill + R"(","request":{"branch_id":")" + std::string(kBranch) + R"(","idempotency_key":")" + bill +
           R"(","items":)" + item + R"(,"round_idempotency_key":")" + round_key + R"("}})",
       bill},
      {"a round added to it", "ticket_add_round",
       R"({"ticket_id":")" + bill + R"(","round_id":")" + round_id + R"(","request":{"idempotency_key":")" + round_id +
           R"(","items":)" + item + R"(}})",
       round_id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      store::NewOutboxEntry e;
      e.id = Uuid::v4().to_string();
      e.op_type = c.op;
      e.idempotency_key = e.id;
      e.payload = c.payload;
      e.event_at = DateTime::from_unix_millis(now()).to_rfc3339();
      e.user_id = "u1";
      auto locked = a.store->store_lock();
      ASSERT_TRUE(store::outbox_insert(locked, e));
    }
    MirrorPass pass;
    (void)pass.run(MirrorPassEnv{*a.store, std::string(kBranch), a.device_id, 0, DateTime::from_unix_millis(now()), now()});
    const std::string data = a.text("SELECT data FROM lan_log WHERE event_type='kitchen.fired' ORDER BY rowid DESC LIMIT 1");
    const auto ticket = json::parse(data);
    ASSERT_TRUE(ticket && ticket->is_object()) << data;
    const json::Value* id = ticket->find("id");
    ASSERT_TRUE(id && id->is_string()) << data;
    EXPECT_EQ(*id->as_string(), *print::kitchen_uuid(c.source)) << data;
  }
}

// A server row of quote-dense JSON: every page of the window stays under the line limit.
std::string quote_dense_row(int i) {
  std::string data = R"({"id":"r)" + std::to_string(i) + R"(","notes":")";
  for (int k = 0; k < 300; ++k) data += R"(\"q\")";
  return data + "\"}";
}

TEST_F(CatchupTest, PagesOfQuoteDenseRowsStayUnderTheLineLimitAndTheWindowCompletes) {
  {
    auto locked = b.store->store_lock();
    for (int i = 1; i <= 450; ++i) {
      ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('customer',?1,?2,?3,?4)",
                                        "r" + std::to_string(i), kBranch, i, quote_dense_row(i)));
    }
    ASSERT_TRUE(locked.conn().exec("INSERT INTO kv(k,v,updated_at) VALUES('sync:next:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','450','x')"));
  }
  std::int64_t since = 0;
  int pages = 0;
  for (;;) {
    auto locked = b.store->store_lock();
    auto page = serve_rows_page(locked.conn(), kBranch, RowsWant{0, since, 450}).value();
    ASSERT_TRUE(page.has_value());
    // The whole line as the links would send it back.
    const lan::SyncEnvelope envelope{std::string(kBranch), b.device_id, a.device_id, now(), encode_sync_body(*page)};
    const std::string line = "SYNC " + lan::encode_signed_frame(lan::lan_sign_frame(
                                           lan::lan_frame_key("00112233445566778899aabbccddeeff", kBranch),
                                           lan::encode_sync_envelope(envelope)));
    EXPECT_LT(line.size(), lan::kMaxLineBytes);
    if (!page->done) {
      EXPECT_GT(line.size(), lan::kMaxLineBytes / 2);  // not cut far below the limit
    }
    EXPECT_FALSE(page->rows.empty());
    ASSERT_GT(page->next_since, since);
    since = page->next_since;
    ++pages;
    if (page->done) break;
  }
  EXPECT_GT(pages, 3);  // 200 such rows would pass the limit
  test::converse(b, a);  // the one ahead pushes; the one behind asks for the window
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM sync_rows WHERE seq=0 AND peer_seq > 0"), 450);
  EXPECT_EQ(a.digest().complete_through, 450);
}

TEST_F(CatchupTest, AWindowLongerThanOneChainResumesFromItsMarkAtTheNextPush) {
  {
    auto locked = b.store->store_lock();
    ASSERT_TRUE(locked.conn().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 3000) "
        "INSERT INTO sync_rows(type,id,branch_id,seq,data) SELECT 'customer', 'c' || i, "
        "'8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', i, '{\"id\":\"c' || i || '\"}' FROM n"));
    ASSERT_TRUE(locked.conn().exec("INSERT INTO kv(k,v,updated_at) VALUES('sync:next:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','3000','x')"));
  }
  // Each push carries at most seven bodies (digest, then three pages with their asks): 15 pages need
  // five pushes, each resuming where the last one stopped.
  int pushes = 0;
  while (a.digest().complete_through < 3000 && pushes < 40) {
    test::converse(b, a, 7);
    ++pushes;
    EXPECT_EQ(a.digest().complete_through, std::min(3000, pushes * 600));
  }
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM sync_rows"), 3000);
  EXPECT_EQ(pushes, 5);
}

TEST_F(CatchupTest, ServingStopsAtTheServersCompletionAndTiesAtTheCutStayTogether) {
  {
    auto locked = b.store->store_lock();
    // 199 rows at positions 1..199, then three at 200 (one row, two deletions).
    ASSERT_TRUE(locked.conn().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 200) "
        "INSERT INTO sync_rows(type,id,branch_id,seq,data) SELECT 'customer', 'c' || i, "
        "'8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', i, '{\"id\":\"c' || i || '\"}' FROM n"));
    ASSERT_TRUE(locked.conn().exec("INSERT INTO sync_tombstones VALUES('8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','customer','x',200,0,0),"
                                   "('8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','customer','y',200,0,0)"));
    ASSERT_TRUE(locked.conn().exec("INSERT INTO kv(k,v,updated_at) VALUES('lan:complete_through:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','300','x')"));
  }
  auto locked = b.store->store_lock();
  EXPECT_FALSE(serve_rows_page(locked.conn(), kBranch, RowsWant{0, 300, 900}).value().has_value());
  auto page = serve_rows_page(locked.conn(), kBranch, RowsWant{0, 0, 900}).value();
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->until, 300);
  EXPECT_FALSE(page->done);
  EXPECT_EQ(page->rows.size(), 199u);
  EXPECT_EQ(page->next_since, 199);
  auto rest = serve_rows_page(locked.conn(), kBranch, RowsWant{0, 199, 900}).value();
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(rest->rows.size(), 1u);
  EXPECT_EQ(rest->tombstones.size(), 2u);
  EXPECT_TRUE(rest->done);
  EXPECT_EQ(rest->next_since, 300);
}

TEST_F(CatchupTest, ALedgerRowTravelsUnderItsDocumentsIdAndAnUnconfirmedLocalRowIsNeverServed) {
  {
    auto locked = b.store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    const auto lc = ledger::ledger_conn(locked);
    const auto order = [](const std::string& id) {
      return json::parse(R"({"id":")" + id + R"(","status":"completed","total_amount":5,"till_id":"t9",)"
                         R"("created_at":"2024-07-15T09:00:00Z"})").value();
    };
    ASSERT_TRUE(ledger::ledger_upsert(lc, "order", "local-key", order("srv-id"), ledger::LedgerWriteOrigin::ServerFeed(5)));
    ASSERT_TRUE(ledger::ledger_upsert(lc, "order", "mine", order("mine"), ledger::LedgerWriteOrigin::Local()));
    ASSERT_TRUE(locked.conn().exec("UPDATE ledger_orders SET branch_id='8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', peer_seq=6"));
    ASSERT_TRUE(locked.conn().exec("INSERT INTO kv(k,v,updated_at) VALUES('sync:next:8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','10','x')"));
    ASSERT_TRUE(tx.commit());
  }
  auto locked = b.store->store_lock();
  auto page = serve_rows_page(locked.conn(), kBranch, RowsWant{0, 0, 10}).value();
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->rows.size(), 1u);
  EXPECT_EQ(page->rows[0].id, "srv-id");
  EXPECT_EQ(page->rows[0].seq, 5);
}

// The intake's tests, one row each, on one page.
TEST_F(CatchupTest, PeerRowIntakeTakesOnlyRowsThatPassEveryTest) {
  a.exec("INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('customer','held500','8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10',500,'{}')");
  a.exec("INSERT INTO sync_tombstones VALUES('8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10','customer','gone',700,0,0)");
  {
    store::NewOutboxEntry q{.id = "q1", .op_type = "x", .idempotency_key = "q1", .payload = "{}", .event_at = "t",
                            .entity_type = "customer", .entity_id = "queued"};
    auto locked = a.store->store_lock();
    ASSERT_TRUE(store::outbox_insert(locked, q));
  }
  struct Case {
    PeerRow row;
    bool taken;
  };
  const auto doc = [](std::string id, std::string extra = "") { return "{\"id\":\"" + id + "\"" + extra + "}"; };
  const Case cases[] = {
      {{"customer", "in", 10, doc("in")}, true},
      {{"customer", "at_since", 5, doc("at_since")}, false},
      {{"customer", "at_until", 900, doc("at_until")}, true},
      {{"customer", "past_until", 901, doc("past_until")}, false},
      {{"ticket", "bad_type", 11, doc("bad_type")}, false},
      {{"customer", "", 12, doc("")}, false},
      {{"customer", std::string(201, 'x'), 13, doc(std::string(201, 'x'))}, false},
      {{"customer", "big", 14, doc("big", ",\"n\":\"" + std::string(64'001, 'x') + "\"")}, false},
      {{"customer", "array", 15, "[1]"}, false},
      {{"customer", "other_id", 16, doc("not_it")}, false},
      {{"customer", "other_branch", 17, doc("other_branch", ",\"branch_id\":\"elsewhere\"")}, false},
      {{"customer", "queued", 18, doc("queued")}, false},
      {{"customer", "held500", 500, doc("held500")}, false},
      {{"customer", "gone", 650, doc("gone")}, false},
      {{"customer", "gone", 700, doc("gone")}, false},
  };
  Rows page{0, 5, 900, {}, {}, 900, true};
  for (const Case& c : cases) page.rows.push_back(c.row);
  std::vector<std::string> views;
  {
    auto locked = a.store->store_lock();
    ASSERT_TRUE(store_peer_rows(locked.conn(), kBranch, page, now(), views));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.id.substr(0, 20) + "@" + std::to_string(c.row.seq));
    const std::int64_t n = a.count("SELECT COUNT(*) FROM sync_rows WHERE id='" + c.row.id + "' AND peer_seq=" +
                                   std::to_string(c.row.seq));
    EXPECT_EQ(n, c.taken ? 1 : 0);
  }
  EXPECT_EQ(views, std::vector<std::string>{"catalog"});
  // A later version replaces a server row, which then holds the peer's claim.
  Rows later{0, 500, 900, {{"customer", "held500", 501, doc("held500")}}, {}, 900, true};
  auto locked = a.store->store_lock();
  ASSERT_TRUE(store_peer_rows(locked.conn(), kBranch, later, now(), views));
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT seq * 1000 + peer_seq FROM sync_rows WHERE id='held500'").value(), 501);
}

TEST_F(CatchupTest, APeerNeverReplacesAnUnconfirmedLocalLedgerRowAndFlagsUnknownAuthors) {
  const std::string mine = Uuid::v4().to_string();
  a.exec("INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('teller','u1','8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10',1,"
         "'{\"id\":\"u1\",\"permissions\":[\"tills:create\"]}')");
  a.hooks->on_message(message_of(sale(mine)));  // written here as origin local, unconfirmed
  const std::string theirs = Uuid::v4().to_string();
  const auto order = [&](const std::string& id, const std::string& teller) {
    return R"({"id":")" + id + R"(","idempotency_key":")" + id + R"(","status":"completed","total_amount":5,)"
           R"("till_id":"t9","created_at":"2024-07-15T09:00:00Z","teller_id":")" + teller + "\"}";
  };
  Rows page{0, 0, 100, {{"order", mine, 10, order(mine, "u1")}, {"order", theirs, 11, order(theirs, "u2")}}, {}, 100, true};
  std::vector<std::string> views;
  {
    auto locked = a.store->store_lock();
    ASSERT_TRUE(store_peer_rows(locked.conn(), kBranch, page, now(), views));
  }
  EXPECT_EQ(a.text("SELECT origin FROM ledger_orders WHERE okey='" + mine + "'"), "local");
  EXPECT_EQ(a.text("SELECT origin FROM ledger_orders WHERE okey='" + theirs + "'"), "peer");
  EXPECT_EQ(a.text("SELECT reason || ' ' || cell FROM lan_authz_flags WHERE id='" + theirs + "'"), "unknown_author orders:create");
  // The mirrored sale by u1 lacks "orders:create": flagged, kept.
  EXPECT_EQ(a.text("SELECT reason FROM lan_authz_flags WHERE id='" + mine + "'"), "not_granted");
}

}  // namespace
}  // namespace velto::lansync
