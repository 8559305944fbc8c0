/*
 * Runs the overlay against a real ledger store: each test writes rows under a chosen origin,
 * queues commands, lays them over and compares the stored record and its bookkeeping. Records are
 * compared as serialized text, whose keys come out sorted, so the expected strings are in key
 * order and not in the order of writing. The bookkeeping checks matter as much as the records,
 * because a rewrite passes through the ordinary upsert and must not look like a new write.
 */
#include "core/ledger/overlay.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;

class OverlayTest : public test::LedgerFixture {
 protected:
  void write(std::string_view type, std::string_view key, std::string_view record, LedgerWriteOrigin origin) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
  // Goes through the outbox, so reading the queue, parsing payloads and rewriting are tested
  // together.
  void overlay(std::string_view type, std::string_view key) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_overlay_pending(db, type, key); }));
  }
  std::string raw(std::string_view type, std::string_view key) { return json::to_string(get(type, key)->raw); }
};

TEST_F(OverlayTest, AQueuedVoidShowsOverAServerRowWhoseVersionWaitsAside) {
  write(kOrder, "K", R"({"idempotency_key":"K","id":"S","status":"completed"})", LedgerWriteOrigin::ServerFeed(6));
  // Set by hand so that the check below can tell a kept flag from a reset one.
  exec("UPDATE ledger_orders SET acked=1 WHERE okey='K'");
  queue("v1", "void_order", "order", "K",
        R"({"request":{"voided_at":"2024-07-15T08:30:00Z","reason":"wrong_item","note":"spilled"}})");
  overlay(kOrder, "K");
  EXPECT_EQ(raw(kOrder, "K"),
            R"({"id":"S","idempotency_key":"K","status":"voided","void_note":"spilled","void_reason":"wrong_item","voided_at":"2024-07-15T08:30:00Z"})");
  // The copy is the record from before the void, without any of the four void keys.
  EXPECT_EQ(json::to_string(*get(kOrder, "K")->srv_raw), R"({"id":"S","idempotency_key":"K","status":"completed"})");
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 6, 1, {}, {}}));
  // The status column has to follow the record, since queries read it without parsing the JSON.
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_orders WHERE okey='K'"), "voided");
}

// Covers a payload that does not parse, fields that are empty or of the wrong type, and a request
// that is not an object. All three end in the same defaults, with the time taken from the queued
// item's event time.
TEST_F(OverlayTest, VoidValuesFallBackWhenThePayloadDoesNotRead) {
  struct Case {
    std::string payload;
    std::string expected_tail;
  };
  const Case cases[] = {
      {"not json", R"("void_note":null,"void_reason":"other","voided_at":"2024-07-15T08:59:00Z")"},
      {R"({"request":{"note":"","reason":"","voided_at":5}})", R"("void_note":null,"void_reason":"other","voided_at":"2024-07-15T08:59:00Z")"},
      {R"({"request":[1]})", R"("void_note":null,"void_reason":"other","voided_at":"2024-07-15T08:59:00Z")"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh key for each case keeps one case's queued void off another's row.
    const std::string key = "K" + std::to_string(n++);
    write(kOrder, key, R"({"idempotency_key":")" + key + "\"}", LedgerWriteOrigin::Local());
    queue("v" + key, "void_order", "order", key, c.payload);
    overlay(kOrder, key);
    EXPECT_EQ(raw(kOrder, key), R"({"idempotency_key":")" + key + R"(","status":"voided",)" + c.expected_tail + "}")
        << c.payload;
    EXPECT_EQ(std::get<0>(book(kOrder, key)), "local");
    EXPECT_FALSE(get(kOrder, key)->srv_raw);  // a local row has no server version to keep
  }
}

// The first close gives the time 20:00 and the second the figures. The null in c1 leaves the held
// count at 1 until c2 sets 2, and 150.5 is not an integer, so the declared cash becomes 0 and not
// 100.
TEST_F(OverlayTest, ClosesAreLaidInQueueOrderAndKeepTheServersCloseTime) {
  write(kTill, "T", R"({"id":"T","status":"open","held_orders_left_open":1})", LedgerWriteOrigin::ServerFeed(2));
  queue("c1", "close_till", "till", "T",
        R"({"request":{"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":100,"held_orders_left_open":null}})");
  queue("c2", "close_shift", "till", "T",
        R"({"request":{"closed_at":"2024-07-15T21:00:00Z","closing_cash_declared":150.5,"held_orders_left_open":2,"held_orders_left_open_total":900}})");
  queue("o1", "open_till", "till", "T", R"({"request":{"status":"weird"}})");  // not laid over
  // Already acknowledged, so its 999 must not reach the till.
  queue("c3", "close_till", "till", "T", R"({"request":{"closing_cash_declared":999}})", "acked");
  overlay(kTill, "T");
  EXPECT_EQ(raw(kTill, "T"),
            R"({"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":0,"held_orders_left_open":2,"held_orders_left_open_total":900,"id":"T","status":"closed"})");
  // Still the open till after two rewrites: the second one passed on the copy kept by the first.
  EXPECT_EQ(json::to_string(*get(kTill, "T")->srv_raw), R"({"held_orders_left_open":1,"id":"T","status":"open"})");
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_tills WHERE id='T'"), "closed");

  // A close over a till that already carries the server's close time keeps it.
  write(kTill, "U", R"({"id":"U","status":"closed","closed_at":"2024-07-15T19:00:00Z"})", LedgerWriteOrigin::Server());
  queue("c4", "close_till", "till", "U", R"({"request":{"closed_at":"2024-07-15T22:00:00Z","closing_cash_declared":70}})");
  overlay(kTill, "U");
  EXPECT_EQ(raw(kTill, "U"), R"({"closed_at":"2024-07-15T19:00:00Z","closing_cash_declared":70,"id":"U","status":"closed"})");
}

// P has a peer sequence to keep, Q has an acknowledgement but no sequence, and R is a local row
// with a server copy of its own.
TEST_F(OverlayTest, PeerRowsKeepTheirClaimAndRowsTheirServerCopy) {
  write(kOrder, "P", R"({"idempotency_key":"P"})", LedgerWriteOrigin::Peer(12));
  write(kOrder, "Q", R"({"idempotency_key":"Q"})", LedgerWriteOrigin::Peer(0));
  exec("UPDATE ledger_orders SET acked=1, peer_seq=NULL WHERE okey='Q'");
  write(kOrder, "R", R"({"idempotency_key":"R","v":2})", LedgerWriteOrigin::Local());
  // The copy differs from the record (v 1 against v 2), which shows whether the overlay replaces
  // it.
  ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_set_server_copy(db, kOrder, "R", j(R"({"v":1})"), 3); }));
  for (const char* k : {"P", "Q", "R"}) queue(std::string("v") + k, "void_order", "order", k);
  for (const char* k : {"P", "Q", "R"}) overlay(kOrder, k);

  EXPECT_EQ(book(kOrder, "P"), (Book{"peer", 0, 0, {}, 12}));
  // The NULL sequence comes back as 0, while the acknowledgement stays 1.
  EXPECT_EQ(book(kOrder, "Q"), (Book{"peer", 0, 1, {}, 0}));
  EXPECT_EQ(book(kOrder, "R"), (Book{"local", 3, 0, {}, {}}));
  EXPECT_EQ(json::to_string(*get(kOrder, "R")->srv_raw), R"({"v":1})");
  for (const char* k : {"P", "Q", "R"}) EXPECT_EQ(one<std::string>("SELECT status FROM ledger_orders WHERE okey=?1", k), "voided");
}

// Three ways to write nothing: a void without a row, an entity type that takes no overlay, and a
// command that changes no row.
TEST_F(OverlayTest, NothingToLayOrNoRowWritesNothing) {
  queue("v1", "void_order", "order", "ghost");
  queue("r1", "refund_order", "refund", "R");
  overlay(kOrder, "ghost");
  overlay(kRefund, "R");
  write(kOrder, "K", R"({"idempotency_key":"K"})", LedgerWriteOrigin::Local());
  queue("c1", "create_order", "order", "K");
  overlay(kOrder, "K");
  // Only K counts: the void of the missing order inserted no row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 1);
  EXPECT_EQ(raw(kOrder, "K"), R"({"idempotency_key":"K"})");
}

}  // namespace
}  // namespace velto::ledger
