/*
 * Checks feed application, the tombstone rule, the window sweep and till completeness against a
 * store, mostly by building a row's history step by step: a local sale is queued, acknowledged,
 * then fed or swept. FeedTest keeps one page context, seen-key set and applied count across calls,
 * so a feed prepares what a following sweep may delete, and a test that starts another page resets
 * them itself. Most expectations read the stored columns back rather than trust return values. The
 * text test instead runs the same rows through three separate ledgers and compares what each
 * stored.
 */
#include "core/ledger/apply.h"

#include <string>
#include <utility>
#include <vector>

#include "base/json/canonical.h"
#include "base/json/raw_json.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/ledger/fold.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/local.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using namespace std::chrono_literals;
using test::j;

DateTime at(std::string_view text) { return DateTime::parse_rfc3339(text).value(); }

// The helpers open a transaction per call, unlike a pull, which applies a page in one; a case that
// depends on the single transaction calls in_tx itself.
class FeedTest : public test::LedgerFixture {
 protected:
  FeedApplyContext ctx;
  // Filled by feed with a row's client key and the key it was written under, or by hand. The sweep
  // passes over these keys before it looks at times or the outbox.
  SeenKeys seen;
  std::uint32_t applied = 0;

  // Read once per test: clock.advance moves the time the tombstone helper uses but leaves ctx.now,
  // and so the sweep's time, where it was.
  void SetUp() override { ctx.now = clock.now_unix_millis(); }

  void write(std::string_view type, std::string_view key, std::string_view record, LedgerWriteOrigin origin) {
    // A failed assertion in a void helper returns from the helper alone, so the test body goes on
    // and may report follow-up failures.
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
  // A sale made here: its projection and its item, in one transaction.
  std::int64_t sell(std::string key, std::string record) {
    store::NewOutboxEntry e;
    e.id = "cmd-" + key;
    e.op_type = "create_order";
    e.idempotency_key = key;
    e.payload = "{}";
    e.event_at = "2024-07-15T08:55:00Z";
    e.till_id = "T";
    e.entity_type = "order";
    e.entity_id = key;
    // Gives back the item's outbox seq, by which acknowledge finds it. It is entity_id, not the
    // cmd- id, that ties the item to its ledger row.
    return in_tx([&](LedgerConn db) { return ledger_append_local_order(db, e, j(record)); }).value();
  }
  // The drain: the item acknowledged, the answer folded, the answer's sync sequence recorded.
  void acknowledge(std::int64_t seq, std::string_view answer, std::int64_t sync_seq) {
    store::OutboxEntry e;
    {
      // Read in its own scope so that the store's lock is released before in_tx starts, and ahead
      // of the update, so e still carries the status the item had while queued.
      auto locked = store->store_lock();
      auto st =
          locked.conn().prepare("SELECT " + std::string(store::OUTBOX_COLS) + " FROM outbox WHERE seq=?1").value();
      EXPECT_TRUE(st.bind(1, seq));
      e = store::read_outbox_row(st).value().value();
    }
    ASSERT_TRUE(in_tx([&](LedgerConn db) -> Result<void> {
      // Acknowledged before the fold: an acked item no longer counts as open, so the fold meets
      // the outbox as it stands after the drain.
      if (auto r = db.conn.execute("UPDATE outbox SET status='acked' WHERE seq=?1", seq); !r)
        return fail(sqlite::to_velto_error(r.error()));
      if (auto r = fold_acked_op(db, e, j(answer), {}); !r) return fail(std::move(r.error()));
      return ledger_set_ack_seq(db, *e.entity_type, *e.entity_id, sync_seq);
    }));
  }
  // One row of a pulled page, as the pull applies it.
  bool feed(std::string_view type, std::string_view row) {
    return in_tx([&](LedgerConn db) {
             // The empty progress makes the answer true for a row that does not fail, whether
             // applied or set aside, so tests look at applied instead. A refused row has no value
             // to return here, so a refusal has to be tested through in_tx directly.
             FeedPullState state{type, seen, db, ctx, applied, {}};
             return apply_feed_row_counted(state, j(row));
           })
        .value();
  }
  std::uint32_t sweep(std::string_view type, std::string_view branch = "B1") {
    // The sweep reads window_start, cursor and now from ctx but not full_window; without a
    // window_start, an unlisted row of any age is a candidate.
    return in_tx([&](LedgerConn db) { return ledger_drop_unconfirmed_peer_rows(db, branch, type, seen, ctx); }).value();
  }
  // Asks the rule without deleting anything, so one row can be asked again after the clock or the
  // outbox has changed.
  bool tombstone(std::string_view type, std::string_view key, std::optional<std::int64_t> cursor = std::nullopt) {
    return in_tx([&](LedgerConn db) { return ledger_apply_tombstone(db, type, key, clock.now_unix_millis(), cursor); })
        .value();
  }
};

// 08:55 at +03:00 is 05:55 UTC, the created_at the server's rows carry. The id equals the client
// key until an answer or feed row brings the server's own.
constexpr std::string_view kSale =
    R"({"idempotency_key":"K","id":"K","branch_id":"B1","till_id":"T","status":"completed","total_amount":300,
        "created_at":"2024-07-15T08:55:00+03:00","payment_legs":[{"method":"cash","amount":300,"is_cash":true}]})";

TEST_F(FeedTest, ASaleMadeHereAcknowledgedAndThenFedIsOneServerRowUnderItsClientKey) {
  const auto seq = sell("K", std::string(kSale));
  acknowledge(seq, R"({"id":"S","idempotency_key":"K","order_number":41,"total_amount":300})", 40);
  // Accepted but not yet seen in the feed: srv_seq is 0, the acked flag is set and the answer's
  // position 40 is kept for the tombstone rule to compare with a page's cursor.
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 0, 1, 40, {}}));

  ctx.cursor = 57;
  feed(kOrder, R"({"seq":57,"id":"S","idempotency_key":"K","branch_id":"B1","till_id":"T","status":"completed",
                  "total_amount":300,"created_at":"2024-07-15T05:55:00Z","payment_legs":[{"method":"cash","amount":300}]})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 1);
  // The fed version settles the row: sequence 57 takes over, and the acked flag and position 40
  // are cleared, as they matter to the tombstone rule only while srv_seq is 0.
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 57, 0, {}, {}}));
  EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey='K'"), "S");
  EXPECT_EQ(applied, 1u);
}

TEST_F(FeedTest, AFeedRowNamingOnlyTheServerIdFindsTheRowAndTheSweepKeepsIt) {
  const auto seq = sell("K", std::string(kSale));
  acknowledge(seq, R"({"id":"S"})", 40);
  ctx.cursor = 57;
  ctx.full_window = true;
  // Puts the sale, created at 05:55 that day, inside the window. With no open item and srv_seq 57
  // the tombstone rule would let it go, so what keeps it is K in seen, added from the outcome's
  // key rather than from the row.
  ctx.window_start = at("2024-07-15T00:00:00Z");
  feed(kOrder, R"({"seq":57,"id":"S","branch_id":"B1","till_id":"T","created_at":"2024-07-15T05:55:00Z",
                  "status":"completed","total_amount":300})");
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 57, 0, {}, {}}));
  // The page listed the sale under its server id; its row keeps the client key and stays.
  EXPECT_EQ(sweep(kOrder), 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 1);
}

TEST_F(FeedTest, AQueuedVoidSurvivesTheFeedRowOfItsOrder) {
  const auto seq = sell("K", std::string(kSale));
  acknowledge(seq, R"({"id":"S"})", 40);
  queue("void-K", "void_order", "order", "K", R"({"request":{"voided_at":"2024-07-15T08:58:00Z","reason":"customer"}})");
  ctx.cursor = 60;
  // Compact and with its keys in byte order, the form json::to_string prints, so that the stored
  // srv_raw can be compared as text below.
  const std::string server_copy =
      R"({"branch_id":"B1","created_at":"2024-07-15T05:55:00Z","id":"S","idempotency_key":"K","seq":60,"status":"completed",)"
      R"("till_id":"T","total_amount":300})";
  feed(kOrder, server_copy);
  // Set aside rather than applied: the order's void is still open, so the row is not counted
  // although its srv_seq moves to 60.
  EXPECT_EQ(applied, 0u);
  const auto row = get(kOrder, "K");
  EXPECT_EQ(json::to_string(*row->raw.find("status")), R"("voided")");
  EXPECT_EQ(json::to_string(*row->raw.find("void_reason")), R"("customer")");
  EXPECT_EQ(json::to_string(*row->srv_raw), server_copy);
  EXPECT_EQ(row->srv_seq, 60);
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_orders WHERE okey='K'"), "voided");

  // Nor does a full window that no longer lists it, nor a tombstone.
  seen.clear();
  ctx.full_window = true;
  // seen had to be emptied first, since feeding the row put K there and the sweep would have
  // skipped it unasked. With no window_start K is a candidate, and the open void is what holds it.
  EXPECT_EQ(sweep(kOrder), 0u);
  EXPECT_FALSE(tombstone(kOrder, "K", 100));
}

// A sale's answer is lost and the item goes back to pending; the feed brings the server's version
// and then another terminal's void while the sale is still queued; the resend is acknowledged
// afterwards. The answer is older than what the feed brought, so the void stays, as it does when
// the acknowledgement comes first. A void queued here behind the sale is laid over either way.
TEST_F(FeedTest, ALateAcknowledgementKeepsTheNewerVersionTheFeedBrought) {
  struct Case {
    const char* key;
    bool ack_first;
    bool void_queued_here;
  };
  // K1 is acknowledged late, K2 first, and K3 late with a void waiting behind the sale. The keys
  // differ because the cases share one ledger and outbox.
  for (const Case& c : {Case{"K1", false, false}, Case{"K2", true, false}, Case{"K3", false, true}}) {
    SCOPED_TRACE(c.key);
    const std::string key = c.key;
    const std::string sale = R"({"idempotency_key":")" + key + R"(","id":")" + key +
                             R"(","branch_id":"B1","till_id":"T","status":"completed","total_amount":300})";
    const std::string server = R"({"id":"S-)" + key + R"(","idempotency_key":")" + key +
                               R"(","branch_id":"B1","till_id":"T","total_amount":300,"created_at":"2024-07-15T05:55:00Z",)";
    const auto create = sell(key, sale);
    if (c.void_queued_here) {
      queue("void-" + key, "void_order", "order", key, R"({"request":{"voided_at":"2024-07-15T08:58:00Z","reason":"customer"}})");
    }
    const std::string answer = R"({"id":"S-)" + key + R"(","idempotency_key":")" + key + R"(","status":"completed"})";
    if (c.ack_first) acknowledge(create, answer, 9);
    // In K1 and K3 the sale is still open, so sequences 10 and 11 go aside into srv_raw in turn;
    // in K2 they replace the row directly. The answer's position 9 is below both.
    feed(kOrder, server + R"("seq":10,"status":"completed"})");
    feed(kOrder, server + R"("seq":11,"status":"voided","void_reason":"other till"})");
    if (!c.ack_first) acknowledge(create, answer, 9);

    const auto row = get(kOrder, key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->srv_seq, 11);
    EXPECT_EQ(one<std::string>("SELECT status FROM ledger_orders WHERE okey=?1", key), "voided");
    const json::Value* reason = row->raw.find("void_reason");
    // The queued void is laid over the server's version, so K3 shows its own reason; the other two
    // keep the reason that sequence 11 brought.
    EXPECT_EQ(reason ? json::to_string(*reason) : "absent", c.void_queued_here ? R"("customer")" : R"("other till")");
    if (!c.void_queued_here) {
      // The end state is the same whether the answer came before or after the feed: the acked flag
      // and position 9 leave no trace. K3, whose void is still open, is not held to this.
      EXPECT_EQ(book(kOrder, key), (Book{"server", 11, 0, {}, {}}));
    }
    EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey=?1", key), "S-" + key);
  }

  // The same for a till opened here and closed elsewhere before the opening's resend was answered.
  const auto open = in_tx([&](LedgerConn db) {
    store::NewOutboxEntry e;
    e.id = "open-U";
    e.op_type = "open_till";
    e.idempotency_key = e.id;
    e.payload = "{}";
    e.event_at = "2024-07-15T06:00:00Z";
    e.till_id = "U";
    e.entity_type = "till";
    e.entity_id = "U";
    return ledger_append_local_till(db, e, j(R"({"id":"U","status":"open"})"));
  });
  feed(kTill, R"({"id":"U","status":"open","seq":20})");
  feed(kTill, R"({"id":"U","status":"closed","seq":21})");
  // The answer still says open at position 19, behind the fed 20 and 21; if it were taken as the
  // newer version, the closed till would reopen.
  acknowledge(open.value(), R"({"id":"U","status":"open"})", 19);
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_tills WHERE id='U'"), "closed");
  EXPECT_EQ(std::get<1>(book(kTill, "U")), 21);
}

// A feed order that does not read as a server order is refused with the reader's reason and
// writes nothing: not a new row, not the server copy beside a row whose command is queued.
TEST_F(FeedTest, AnOrderThatDoesNotReadIsRefusedAndNothingIsWritten) {
  const auto seq = sell("K", std::string(kSale));
  acknowledge(seq, R"({"id":"S"})", 40);
  queue("void-K", "void_order", "order", "K", R"({"request":{"voided_at":"2024-07-15T08:58:00Z","reason":"customer"}})");
  const std::string held_before = one<std::string>("SELECT raw FROM ledger_orders WHERE okey='K'");

  // Leaves out total_amount so that a case can give it wrongly or not at all; the cases without
  // status or till_id spell out their own members.
  const std::string good = R"("created_at":"2024-07-15T05:55:00Z","status":"completed","till_id":"T")";
  struct Case {
    const char* name;
    std::string row;  // without its key
    const char* reason;
  };
  const Case cases[] = {
      {"total as text", good + R"(,"total_amount":"300")", R"(string "300", expected i64)"},
      {"no total", good, "total_amount"},
      {"no status", R"("created_at":"2024-07-15T05:55:00Z","till_id":"T","total_amount":300)", "status"},
      {"no till", R"("created_at":"2024-07-15T05:55:00Z","status":"completed","total_amount":300)", "till_id"},
      {"tip as text", good + R"(,"tip_amount":"5","total_amount":300)", R"(string "5", expected i64)"},
      {"leg without amount", good + R"(,"payment_legs":[{"method":"cash"}],"total_amount":300)", "amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // NEW has no row, so a refusal must not insert one; K has an open void, so a refusal must not
    // fill its srv_raw either. Both hold because the order is read whole before the ledger or the
    // outbox is touched.
    for (const char* key : {"NEW", "K"}) {
      const std::string row = R"({"idempotency_key":")" + std::string(key) + R"(","seq":70,)" + c.row + "}";
      auto r = in_tx([&](LedgerConn db) {
        FeedPullState state{kOrder, seen, db, ctx, applied, {}};
        return apply_feed_row_counted(state, j(row));
      });
      ASSERT_FALSE(r) << key;
      EXPECT_EQ(r.error().kind, ErrorKind::validation);
      EXPECT_EQ(r.error().field(), "order");
      EXPECT_NE(r.error().detail.find(c.reason), std::string::npos) << r.error().detail;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders WHERE srv_seq=70"), 0);
    EXPECT_EQ(one<std::string>("SELECT raw FROM ledger_orders WHERE okey='K'"), held_before);
  }
  // A refusal returns before the count is raised, though after the client key has gone into seen.
  EXPECT_EQ(applied, 0u);

  // The same row read whole is written, its columns and legs from the typed read.
  EXPECT_TRUE(feed(kOrder, R"({"idempotency_key":"NEW","seq":71,"branch_id":"B1","payment_method":"card",)" + good +
                               R"(,"payment_legs":[{"method":"card","amount":300}],"tip_amount":null,"total_amount":300})"));
  // The null tip_amount is stored as 0, whereas the tip given as text was refused.
  EXPECT_EQ((one<std::string, std::string, std::int64_t, std::int64_t, std::string>(
                "SELECT status, till_id, total_amount, tip_amount, payment_method FROM ledger_orders WHERE okey='NEW'")),
            std::make_tuple(std::string("completed"), std::string("T"), std::int64_t{300}, std::int64_t{0},
                            std::string("card")));
  EXPECT_EQ((one<std::string, std::int64_t>("SELECT method, amount FROM ledger_payments WHERE okey='NEW'")),
            std::make_tuple(std::string("card"), std::int64_t{300}));
}

// What a feed order needs beyond its key to be read.
constexpr std::string_view kOrderColumns =
    R"("created_at":"2024-07-15T05:55:00Z","status":"completed","till_id":"T","total_amount":300)";

TEST_F(FeedTest, OlderVersionsNeverReplaceNewerOnesAndSequencesReadStrictly) {
  // Written straight through ledger_upsert, which accepts a record without status, till or total;
  // the same record as a feed row would be refused.
  write(kOrder, "A", R"({"idempotency_key":"A","v":1})", LedgerWriteOrigin::ServerFeed(9));
  // 7 < 9, so the row is left as it was. The equal sequence 9 that follows is not older and does
  // replace it.
  feed(kOrder, R"({"idempotency_key":"A","v":2,"seq":7,)" + std::string(kOrderColumns) + "}");
  EXPECT_EQ(json::to_string(get(kOrder, "A")->raw), R"({"idempotency_key":"A","v":1})");
  feed(kOrder, R"({"idempotency_key":"A","v":3,"seq":9,)" + std::string(kOrderColumns) + "}");
  EXPECT_EQ(std::get<1>(book(kOrder, "A")), 9);
  EXPECT_EQ(json::to_string(*get(kOrder, "A")->raw.find("v")), "3");

  // A fraction, a text and a value past the signed 64-bit maximum read as 0, while a negative
  // integer is kept: the row with -3 is then older than 9 and changes nothing.
  EXPECT_EQ(feed_row_seq(j(R"({"seq":2.5})")), 0);
  EXPECT_EQ(feed_row_seq(j(R"({"seq":"7"})")), 0);
  EXPECT_EQ(feed_row_seq(j(R"({"seq":-3})")), -3);
  EXPECT_EQ(feed_row_seq(j(R"({"seq":18446744073709551615})")), 0);
  feed(kOrder, R"({"idempotency_key":"A","v":4,"seq":-3,)" + std::string(kOrderColumns) + "}");
  EXPECT_EQ(std::get<1>(book(kOrder, "A")), 9);
  feed(kOrder, R"({"seq":5})");  // no key: skipped
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 1);
}

TEST_F(FeedTest, AFeedRowForAQueuedEntityWithoutARowIsWrittenThenOverlaid) {
  queue("close-T", "close_till", "till", "T", R"({"request":{"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":80}})");
  // There is no row to protect, so the server's version is written and counted, and the queued
  // close is laid over it afterwards. Had the row existed, the version would have gone aside and
  // applied would have stayed 0.
  feed(kTill, R"({"id":"T","status":"open","seq":3,"opened_at":"2024-07-15T06:00:00Z"})");
  EXPECT_EQ(applied, 1u);
  EXPECT_EQ(one<std::string>("SELECT status FROM ledger_tills WHERE id='T'"), "closed");
  EXPECT_EQ(json::to_string(*get(kTill, "T")->srv_raw), R"({"id":"T","opened_at":"2024-07-15T06:00:00Z","seq":3,"status":"open"})");
}

// A page's rows are applied in one transaction with one PageOutboxHolds, which asks the outbox
// once per type whether any open item could hold a row. Whatever else the outbox holds, a sale
// whose own command is still queued keeps its intent and takes the server's version aside, and the
// other sales of the page are applied.
TEST_F(FeedTest, APageKeepsAQueuedSaleWhateverElseTheOutboxHolds) {
  struct Case {
    const char* name;
    int others;                 // open items of other entities, queued before the sale's
    const char* status;         // of the sale's own item
    bool held;
  };
  // PageOutboxHolds looks at up to 65 open items and settles on none when at most 64 are open and
  // no item is of the type. With 3 others and an inflight or dead void it counts 4, 1 of them an
  // order, so rows ask one by one; with the void acked it counts 3 and no order, and skips the
  // look-ups. With 70 others it stops at 65 and the sale's item may lie beyond, so rows must ask
  // again.
  const Case cases[] = {
      {"nothing else", 0, "pending", true},
      {"a few others", 3, "inflight", true},
      {"a few others, the sale's item dead", 3, "dead", true},
      // Queued after more open items than the page's one look reads.
      {"many others first", 70, "pending", true},
      {"the sale's item acknowledged", 3, "acked", false},
      {"only others", 70, nullptr, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM outbox");  // each case's outbox holds only its own items
    // Ledger rows stay between cases although the outbox is emptied, so the tag keeps the cases'
    // keys apart.
    const std::string tag = std::to_string(++n);
    const std::string held = "H" + tag, fresh = "F" + tag;
    const auto sale = [&](const std::string& key, int seq, int total) {
      return R"({"idempotency_key":")" + key + R"(","id":"S-)" + key + R"(","seq":)" + std::to_string(seq) +
             R"(,"branch_id":"B1","till_id":"T","status":"completed","total_amount":)" + std::to_string(total) +
             R"(,"created_at":"2024-07-15T05:55:00Z"})";
    };
    write(kOrder, held, sale(held, 1, 300), LedgerWriteOrigin::ServerFeed(1));
    for (int i = 0; i < c.others; ++i) {
      // Cash movements are another ledger type, so they fill the look without counting as orders.
      queue("cash-" + tag + "-" + std::to_string(i), "cash_movement", "cash_movement", "C" + tag + "-" + std::to_string(i));
    }
    if (c.status != nullptr) queue("void-" + held, "void_order", "order", held, R"({"request":{"reason":"customer"}})", c.status);

    applied = 0;
    // Fresh for each case: an answer of none remembered from an earlier case could be wrong once
    // the outbox has been refilled.
    PageOutboxHolds holds;
    ctx.holds = &holds;
    ASSERT_TRUE(in_tx([&](LedgerConn db) -> Result<void> {
      FeedPullState state{kOrder, seen, db, ctx, applied, {}};
      // The fresh sale goes first, so the outbox is read on behalf of a row with no item of its
      // own, and the remembered answer must still be right for the held sale after it.
      for (const std::string& row : {sale(fresh, 4, 300), sale(held, 5, 500), sale(held + "x", 6, 300)}) {
        if (auto r = apply_feed_row_counted(state, j(row)); !r) return fail(std::move(r.error()));
      }
      return {};
    }));
    // ctx belongs to the fixture and would otherwise keep pointing at holds after the iteration
    // has destroyed it.
    ctx.holds = nullptr;

    EXPECT_EQ(applied, c.held ? 2u : 3u);
    const auto row = get(kOrder, held);
    ASSERT_TRUE(row.has_value());
    // 5 in both outcomes: written with the row when applied, raised beside srv_raw when held. The
    // total tells them apart, 300 kept or 500 taken.
    EXPECT_EQ(row->srv_seq, 5);
    EXPECT_EQ(json::to_string(*row->raw.find("total_amount")), c.held ? "300" : "500");
    EXPECT_EQ(row->srv_raw.has_value(), c.held);
    EXPECT_EQ(std::get<1>(book(kOrder, fresh)), 4);
    EXPECT_EQ(std::get<1>(book(kOrder, held + "x")), 6);
  }
}

TEST_F(FeedTest, TheTombstoneRule) {
  write(kOrder, "local", R"({"idempotency_key":"local"})", LedgerWriteOrigin::Local());
  write(kOrder, "peer", R"({"idempotency_key":"peer"})", LedgerWriteOrigin::Peer(4));
  write(kOrder, "server", R"({"idempotency_key":"server"})", LedgerWriteOrigin::ServerFeed(2));
  write(kOrder, "seen", R"({"idempotency_key":"seen"})", LedgerWriteOrigin::Local());
  write(kOrder, "acked", R"({"idempotency_key":"acked"})", LedgerWriteOrigin::ServerAcked());
  write(kOrder, "acked-nul", R"({"idempotency_key":"acked-nul"})", LedgerWriteOrigin::ServerAcked());
  write(kOrder, "held", R"({"idempotency_key":"held"})", LedgerWriteOrigin::ServerFeed(2));
  // Makes a row of local origin that the feed has numbered, and an accepted one whose answer named
  // position 40; acked-nul stays without a position.
  exec("UPDATE ledger_orders SET srv_seq=3 WHERE okey='seen'; UPDATE ledger_orders SET ack_seq=40 WHERE okey='acked'");
  queue("h", "void_order", "order", "held", "{}", "dead");

  EXPECT_FALSE(tombstone(kOrder, "local"));  // the server has not accepted it yet
  // Peer, server-fed and feed-numbered rows may go at once. The dead item still holds its order,
  // and a key without a row gives false because there is nothing to delete.
  EXPECT_TRUE(tombstone(kOrder, "peer"));
  EXPECT_TRUE(tombstone(kOrder, "server"));
  EXPECT_TRUE(tombstone(kOrder, "seen"));
  EXPECT_FALSE(tombstone(kOrder, "held"));
  EXPECT_FALSE(tombstone(kOrder, "missing"));
  // Acknowledged, never seen in the feed: the feed position decides once the answer named one
  // (a page before the acceptance cannot list the row, however long that takes); without one,
  // ten minutes.
  EXPECT_TRUE(tombstone(kOrder, "acked", 40));
  clock.advance(5min);
  // Five minutes are 300'000 ms, under the 600'000 of grace. With cursor 39 the positions decide,
  // not the time; acked-nul has no position to compare with cursor 100, so its age decides.
  EXPECT_FALSE(tombstone(kOrder, "acked", 39));
  EXPECT_FALSE(tombstone(kOrder, "acked"));
  EXPECT_FALSE(tombstone(kOrder, "acked-nul", 100));
  clock.advance(6min);
  // After 11 minutes, 660'000 ms, the age rule lets go, but it is not reached while both positions
  // are known: 39 < 40 still refuses.
  EXPECT_FALSE(tombstone(kOrder, "acked", 39));
  EXPECT_TRUE(tombstone(kOrder, "acked"));
  EXPECT_TRUE(tombstone(kOrder, "acked-nul", 100));

  // A till stays while any item of the till is open, not only its own.
  write(kTill, "T", R"({"id":"T","status":"closed"})", LedgerWriteOrigin::ServerFeed(5));
  const auto sale = queue("s1", "create_order", "order", "x", "{}", "pending", "T");
  // The item names order x, so asking the outbox for the till itself finds nothing; the item's
  // till_id T is what holds the till.
  EXPECT_FALSE(tombstone(kTill, "T"));
  exec("UPDATE outbox SET status='acked' WHERE seq=" + std::to_string(sale));
  EXPECT_TRUE(tombstone(kTill, "T"));
}

TEST_F(FeedTest, TheWindowSweepDropsWhatTheServerNoLongerLists) {
  // The till CLOSED named below has no row, so its orders join to a null status and can become
  // candidates only by their own time.
  write(kTill, "OPEN", R"({"id":"OPEN","branch_id":"B1","status":"open","opened_at":"2024-04-20T08:00:00Z"})", LedgerWriteOrigin::ServerFeed(1));
  auto order = [&](std::string key, std::string created, std::string till, LedgerWriteOrigin origin) {
    write(kOrder, key,
          R"({"idempotency_key":")" + key + R"(","branch_id":"B1","till_id":")" + till + R"(","created_at":")" + created + "\"}",
          origin);
  };
  order("peer-in", "2024-05-02T10:00:00Z", "CLOSED", LedgerWriteOrigin::Peer(7));
  order("peer-before", "2024-04-30T10:00:00Z", "CLOSED", LedgerWriteOrigin::Peer(7));
  order("peer-before-open-till", "2024-04-30T10:00:00+03:00", "OPEN", LedgerWriteOrigin::Peer(7));
  order("local-in", "2024-05-03T10:00:00Z", "CLOSED", LedgerWriteOrigin::Local());
  order("listed", "2024-05-03T10:00:00Z", "CLOSED", LedgerWriteOrigin::ServerFeed(3));
  order("bad-time", "yesterday", "CLOSED", LedgerWriteOrigin::Peer(7));
  order("other-branch", "2024-05-03T10:00:00Z", "CLOSED", LedgerWriteOrigin::Peer(7));
  // The sweep picks orders by this column, so the row falls outside B1 although its record still
  // names B1.
  exec("UPDATE ledger_orders SET branch_id='B2' WHERE okey='other-branch'");

  ctx.full_window = true;
  ctx.window_start = at("2024-05-01T00:00:00Z");
  seen.insert("listed");
  // peer-in goes for its time. peer-before-open-till, at 07:00 UTC on 30 April, lies before the
  // window but goes because its till is open. local-in is inside the window yet not accepted, and
  // a time that does not parse makes no candidate.
  EXPECT_EQ(sweep(kOrder), 2u);
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_all<std::string>("SELECT okey FROM ledger_orders ORDER BY okey").value(),
            (std::vector<std::string>{"bad-time", "listed", "local-in", "other-branch", "peer-before"}));
}

TEST_F(FeedTest, TillsAreCompleteWhenTheWindowHoldsAllTheirRows) {
  ctx.stored_window_start = at("2024-07-01T00:00:00Z");
  // Without a full window a till must be new to the ledger and opened at or after 1 July: NEW
  // qualifies, while OLD, opened in June, does not.
  feed(kTill, R"({"id":"NEW","status":"closed","opened_at":"2024-07-02T00:00:00Z"})");
  feed(kTill, R"({"id":"OLD","status":"closed","opened_at":"2024-06-02T00:00:00Z"})");
  write(kTill, "KNOWN", R"({"id":"KNOWN"})", LedgerWriteOrigin::Local());
  // Opened in range, but the write before it means the till is not new, so it stays incomplete.
  feed(kTill, R"({"id":"KNOWN","status":"closed","opened_at":"2024-07-02T00:00:00Z"})");
  ctx.full_window = true;
  ctx.window_start = at("2024-07-10T00:00:00Z");
  // With a full window an open till qualifies whatever its opening time, here January.
  feed(kTill, R"({"id":"OPEN","status":"open","opened_at":"2024-01-01T00:00:00Z"})");
  feed(kTill, R"({"id":"LATE","status":"closed","opened_at":"2024-07-10T00:00:00+00:00"})");
  // 02:00 at +03:00 is 23:00 UTC on 9 July, an hour before the window, so EARLY misses it; LATE
  // sits exactly on the start and counts.
  feed(kTill, R"({"id":"EARLY","status":"closed","opened_at":"2024-07-10T02:00:00+03:00"})");
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_all<std::string>("SELECT id FROM ledger_tills WHERE complete=1 ORDER BY id").value(),
            (std::vector<std::string>{"LATE", "NEW", "OPEN"}));
}

// A row applied from its text (as a pulled page hands it over) writes what applying its parsed
// value writes: the same outcome or error, the same rows, columns, legs and stored text, whether
// the text is already in the ledger's form, needs rewriting, repeats a key or does not read.
TEST(FeedText, ARowAppliedFromItsTextWritesWhatItsParsedValueWrites) {
  // Lets one test own several fixtures as plain objects: TestBody is pure virtual in gtest and
  // needs a body, and the using lines make the two members public. gtest does not run SetUp on
  // these objects, so they must be ready once constructed.
  struct World : test::LedgerFixture {
    void TestBody() override {}
    using LedgerFixture::in_tx;
    using LedgerFixture::store;
  };
  const std::string order(kOrder);
  const std::string legs = R"("payment_legs":[{"amount":200,"is_cash":true,"method":"cash"},{"amount":100,"is_cash":false,"method":"card"}])";
  const std::string cols = R"("created_at":"2024-07-15T05:55:00Z","status":"completed","till_id":"T","total_amount":300)";
  // The order matters, as rows are applied in turn to the same ledger: N1 arrives at 5, is refused
  // at 4 and replaced at 14, and N7 claims the reference R-1 that the queued sale K already has.
  std::vector<std::pair<std::string, std::string>> rows = {
      {order, R"({"branch_id":"B1","created_at":"2024-07-15T05:55:00Z","id":"S1","idempotency_key":"N1",)" + legs +
                   R"(,"seq":5,"status":"completed","till_id":"T","total_amount":300})"},
      {order, R"({ "total_amount" : 300, "status":"completed", "till_id":"T", "idempotency_key":"N2",
                   "created_at":"2024-07-15T05:55:00Z", "note":"caf\u00e9 \"\/\" \ud83d\ude00", "rate":1.40E1,
                   "big":18446744073709551616, "id":"S2", "seq":6, )" + legs + " }"},
      {order, R"({"x":1,"idempotency_key":"N3","x":[2],"seq":7,)" + cols + "}"},
      {order, R"({"idempotency_key":"N4","seq":8,"status":"voided",)" + cols + "}"},  // status twice
      {order, R"({"idempotency_key":"N5","seq":9,"created_at":"x","status":"completed","till_id":"T","total_amount":"300"})"},
      {order, R"({"id":"S6","seq":10,)" + cols + "}"},                             // named by its server id only
      {order, R"({"seq":11,)" + cols + "}"},                                       // no key: skipped
      {order, R"({"id":"S1","idempotency_key":"N1","seq":4,"v":"older",)" + cols + "}"},  // older than stored
      {order, R"({"id":"SK","idempotency_key":"K","seq":12,"order_ref":"R-1",)" + cols + "}"},  // queued here
      {order, R"({"idempotency_key":"N7","order_ref":"R-1","seq":13,)" + cols + "}"},   // another sale's reference
      {order, R"({"id":"S1","idempotency_key":"N1","seq":14,"v":"newer",)" + cols + "}"},
      {std::string(kTill), R"({"id":"T2","status":"open","seq":3,"opened_at":"2024-07-15T06:00:00Z"})"},
      {order, R"("not an object")"},
      {order, R"([1,2])"},
  };
  // Each row that reads comes again in the ledger's own form (as a server sends it), which a
  // pulled page's read judges canonical.
  for (std::size_t i = 0, given = rows.size(); i < given; ++i) {
    auto v = json::parse(rows[i].second);
    // A text already in that form is not repeated. The added rows follow the given ones and meet a
    // ledger those have filled: N2 again at sequence 6 is not older than the stored 6 and is
    // written once more.
    if (v && json::to_string(*v) != rows[i].second) rows.emplace_back(rows[i].first, json::to_string(*v));
  }
  // by_judged: the text taken as a pulled page takes a record (json::RawJson), and handed over with
  // what that read judged of its form.
  World by_value, by_text, by_judged;
  // Each ledger starts with sale K queued, so that the later server row for it is set aside rather
  // than applied.
  for (World* w : {&by_value, &by_text, &by_judged}) {
    store::NewOutboxEntry e;
    e.id = "cmd-K";
    e.op_type = "create_order";
    e.idempotency_key = "K";
    e.payload = "{}";
    e.event_at = "2024-07-15T08:55:00Z";
    e.till_id = "T";
    e.entity_type = "order";
    e.entity_id = "K";
    ASSERT_TRUE(w->in_tx([&](LedgerConn db) {
      return ledger_append_local_order(db, e, test::j(R"({"idempotency_key":"K","order_ref":"R-1",)" + cols + "}"));
    }));
  }
  const FeedApplyContext ctx;
  // Flattens an outcome to text so that the ways can be compared whole: the applied flag and the
  // key, or the error's kind with its full message.
  const auto said = [](const Result<FeedRowOutcome>& r) {
    if (!r) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().display();
    return std::string(r->applied ? "applied " : "kept ") + r->key.value_or("(no key)");
  };
  int judged = 0;
  for (const auto& [type, text] : rows) {
    SCOPED_TRACE(text);
    auto value_said = by_value.in_tx([&, &type = type, &text = text](LedgerConn db) -> Result<FeedRowOutcome> {
      auto row = json::parse(text);
      if (!row) return fail(VeltoError::internal("does not parse"));
      return ledger_apply_feed_row(db, type, *row, feed_row_seq(*row), ctx);
    });
    // Starts as a value no row has, so a call that leaves it untouched is caught, also where the
    // right answer is no key at all.
    std::optional<std::string> key = "unset";
    auto text_said = by_text.in_tx([&, &type = type, &text = text](LedgerConn db) {
      return ledger_apply_feed_text(db, type, text, std::nullopt, ctx, &key);
    });
    EXPECT_EQ(said(text_said), said(value_said));
    EXPECT_EQ(key, ledger_client_key(type, test::j(text)));
    json::TextReader reader(text);
    json::RawJson raw;
    ASSERT_TRUE(json::Codec<json::RawJson>::read(reader, raw));
    // The plain string among the rows is canonical text too, yet the raw read marks just objects
    // and arrays, hence the second condition.
    EXPECT_EQ(raw.canonical, json::is_canonical(text) && (text[0] == '{' || text[0] == '['));
    judged += raw.canonical;
    auto judged_said = by_judged.in_tx([&, &type = type](LedgerConn db) {
      // The members are used only together with a true canonical flag; for other texts the call
      // judges the form itself.
      return ledger_apply_feed_text(db, type, raw.text, std::nullopt, ctx, nullptr, raw.canonical, &raw.members);
    });
    EXPECT_EQ(said(judged_said), said(value_said));
  }
  // Guards the comparison itself: were few texts judged canonical, the third ledger would mostly
  // repeat the path of the second and prove little.
  EXPECT_GE(judged, 8);
  // Prints the stored columns in a fixed order, local_updated_at included, so the three fixtures'
  // clocks must agree. The outbox is part of it because applying a row may move items between
  // keys.
  const auto dump = [](World& w) {
    auto locked = w.store->store_lock();
    std::vector<std::string> out;
    for (const char* sql :
         {"SELECT json_array(okey, server_id, order_ref, branch_id, till_id, status, payment_method, total_amount,"
          " tip_amount, tip_is_cash, tip_payment_method, created_at, order_number, device_code, raw, srv_raw, srv_seq,"
          " origin, acked, ack_seq, peer_seq, local_updated_at) FROM ledger_orders ORDER BY okey",
          "SELECT json_array(okey, idx, method, amount, is_cash) FROM ledger_payments ORDER BY okey, idx",
          "SELECT json_array(id, raw, srv_raw, srv_seq, origin, complete) FROM ledger_tills ORDER BY id",
          "SELECT json_array(seq, entity_id, status) FROM outbox ORDER BY seq"}) {
      auto r = locked.conn().query_all<std::string>(sql);
      EXPECT_TRUE(r.has_value()) << sql;
      if (r) out.insert(out.end(), r->begin(), r->end());
    }
    return out;
  };
  const auto written = dump(by_value);
  EXPECT_EQ(dump(by_text), written);
  EXPECT_EQ(dump(by_judged), written);
  // Three empty dumps would also be equal, so a minimum number of lines is asked for.
  EXPECT_GE(written.size(), 10u);
}

TEST(EntityPairs, ContainsExactPairs) {
  const std::set<EntityPair> pairs = {{"order", "K"}, {"till", "T"}};
  EXPECT_TRUE(entity_pairs_contain(pairs, "order", "K"));
  // Both words occur in the set, but not as one pair; the next check shows that the type is
  // compared with its case.
  EXPECT_FALSE(entity_pairs_contain(pairs, "order", "T"));
  EXPECT_FALSE(entity_pairs_contain(pairs, "Order", "K"));
}

}  // namespace
}  // namespace velto::ledger
