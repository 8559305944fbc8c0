/*
 * Folds server answers into a ledger and checks what each fold leaves behind. A test seeds rows
 * under a chosen write origin, queues outbox commands, folds an answer for one of them, then
 * compares the row's JSON, its bookkeeping, the cached order or the returned views. Commands still
 * queued at the fold are part of the input, so the order of queueing and folding matters. JSON is
 * compared as compact text with sorted keys. The closing test checks the field merge by itself,
 * without a database.
 */
#include "core/ledger/fold.h"

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::ledger {
namespace {

using test::j;
using Views = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so a change made to the method list in one
// test can't reach the next.
class FoldTest : public test::LedgerFixture {
 protected:
  // The wallet is cash yet inactive and isn't named "cash", so a wallet leg comes out as cash only
  // if the lookup reads this list and ignores is_active.
  std::vector<menu::CachedPaymentMethod> methods{{.name = "card"},
                                                 {.name = "wallet", .is_cash = true, .is_active = false}};

  // Returns void because ASSERT_TRUE needs a void function. A failed write leaves only this
  // helper, and the test goes on to its own checks.
  void write(std::string_view type, std::string_view key, std::string_view record, LedgerWriteOrigin origin) {
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return ledger_upsert(db, type, key, j(record), origin); }));
  }
  // Reads the item back as stored, so the fold gets the columns read_outbox_row expects. The
  // statement is declared after the lock and is therefore destroyed before the lock is released.
  store::OutboxEntry entry(std::int64_t seq) {
    auto locked = store->store_lock();
    auto st = locked.conn().prepare("SELECT " + std::string(store::OUTBOX_COLS) + " FROM outbox WHERE seq=?1").value();
    EXPECT_TRUE(st.bind(1, seq));
    return store::read_outbox_row(st).value().value();
  }
  // As the drain does: the item is acknowledged in the transaction that folds its answer.
  Result<Views> fold(std::int64_t seq, std::optional<std::string_view> answer, std::int64_t ack_seq = 0) {
    // Must come before entry(), so that the copy handed to the fold already carries the status
    // 'acked'. Folding the same seq twice is possible, since the update then changes nothing.
    exec("UPDATE outbox SET status='acked' WHERE seq=" + std::to_string(seq));
    const store::OutboxEntry e = entry(seq);
    // No answer stays an empty optional, which differs from a JSON null. The answer's text isn't
    // passed on either, so orders cached through this helper are written from the parsed value.
    std::optional<json::Value> a;
    if (answer) a = j(*answer);
    return in_tx([&](LedgerConn db) { return fold_acked_op(db, e, a, methods, ack_seq); });
  }
  // Dereferences the row without a check, so the row must exist.
  std::string raw(std::string_view type, std::string_view key) { return json::to_string(get(type, key)->raw); }
};

TEST_F(FoldTest, AnAcceptedSaleTakesTheServersAnswerAndWaitsForTheFeed) {
  // local_receipt exists only on the terminal's side, which shows later whether the merge keeps
  // fields the answer doesn't mention.
  write(kOrder, "K",
        R"({"idempotency_key":"K","id":"K","total_amount":300,"payment_legs":[{"method":"cash","amount":300,"is_cash":true}],"local_receipt":{"n":1}})",
        LedgerWriteOrigin::Local());
  const auto seq = queue("c1", "create_order", "order", "K");
  const auto views = fold(seq, R"({"id":"S","order_number":41,"total_amount":300,"items":[{"name":"tea"}],
      "payment_legs":[{"method":"cash","amount":300,"is_cash":null}]})");
  EXPECT_EQ(views.value(), (Views{"outbox", "orders", "tills"}));
  // srv_seq 0 with acked 1 is the waiting state: the server has accepted the sale, but the feed
  // hasn't delivered it.
  EXPECT_EQ(book(kOrder, "K"), (Book{"server", 0, 1, {}, {}}));
  // The row keeps its key K; the answer's id S goes into server_id beside it.
  EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey='K'"), "S");
  // The leg's null is_cash became true, taken from the stored cash leg at the same position.
  EXPECT_EQ(raw(kOrder, "K"),
            R"({"id":"S","idempotency_key":"K","items":[{"name":"tea"}],"local_receipt":{"n":1},"order_number":41,"payment_legs":[{"amount":300,"is_cash":true,"method":"cash"}],"total_amount":300})");
  // The cache holds the answer as given: is_cash is still null, and neither local_receipt nor
  // idempotency_key appears. Filling and merging touch the ledger row only.
  EXPECT_EQ(one<std::string>("SELECT raw FROM order_details WHERE order_id='S'"),
            R"({"id":"S","items":[{"name":"tea"}],"order_number":41,"payment_legs":[{"amount":300,"is_cash":null,"method":"cash"}],"total_amount":300})");
  EXPECT_EQ(one<std::int64_t>("SELECT fetched_at FROM order_details"), clock.now_unix_millis());
}

TEST_F(FoldTest, OpenCashFlagsOfLegsAndTipAreFilled) {
  // The stored flags contradict the method names (card is cash, cash is not), so a result shows
  // which source it came from.
  write(kOrder, "K",
        R"({"idempotency_key":"K","payment_legs":[{"method":"card","amount":1,"is_cash":true},{"method":"cash","amount":2,"is_cash":false}],"tip_is_cash":false})",
        LedgerWriteOrigin::Local());
  // Same method at the same position: the stored flag. Another method there: the cached one,
  // inactive entries too; unknown methods are cash only when exactly "cash".
  ASSERT_TRUE(fold(queue("c1", "create_order", "order", "K"), R"({"id":"S","tip_amount":150,"payment_legs":[
      {"method":"card","amount":1},{"method":"wallet","amount":2,"is_cash":null},{"method":"Cash","amount":3},
      {"method":"cash","amount":4},{"amount":5,"is_cash":false},"odd"]})"));
  // Card matches the stored leg at position 0 and takes its true. Wallet faces a stored cash leg
  // at position 1, so the cached method decides. "Cash" is neither stored nor cached and differs
  // in case, hence false. The fourth leg is true by name, as the stored cash leg sits at another
  // position. A leg without a method keeps its own flag, and the string passes through.
  EXPECT_EQ(json::to_string(*get(kOrder, "K")->raw.find("payment_legs")),
            R"([{"amount":1,"is_cash":true,"method":"card"},{"amount":2,"is_cash":true,"method":"wallet"},{"amount":3,"is_cash":false,"method":"Cash"},{"amount":4,"is_cash":true,"method":"cash"},{"amount":5,"is_cash":false},"odd"])");
  EXPECT_EQ(json::to_string(*get(kOrder, "K")->raw.find("tip_is_cash")), "false");  // the stored flag

  // No stored row: a tip paid by a cached non-cash method; a tip of 0 gets no flag.
  ASSERT_TRUE(fold(queue("c2", "create_order", "order", "N"),
                   R"({"id":"S2","tip_amount":150,"tip_payment_method":"card","payment_method":"cash"})"));
  // With legs on neither side the row gets an empty array. The tip flag follows tip_payment_method
  // (card, false), not payment_method, which would have given true.
  EXPECT_EQ(raw(kOrder, "N"),
            R"({"id":"S2","idempotency_key":"N","payment_legs":[],"payment_method":"cash","tip_amount":150,"tip_is_cash":false,"tip_payment_method":"card"})");
  // The method "cash" would give true, so a missing flag proves that the amount of 0 is what stops
  // the filling.
  ASSERT_TRUE(fold(queue("c3", "create_order", "order", "Z"), R"({"id":"S3","tip_amount":0,"tip_payment_method":"cash"})"));
  EXPECT_EQ(get(kOrder, "Z")->raw.find("tip_is_cash"), nullptr);
}

TEST_F(FoldTest, AnAnswerWithoutLegsKeepsTheTerminalsAndAQueuedVoidStillShows) {
  write(kOrder, "K", R"({"idempotency_key":"K","status":"completed","payment_legs":[{"method":"card","amount":9}]})",
        LedgerWriteOrigin::Local());
  const auto create = queue("c1", "create_order", "order", "K");
  // Queued after the sale and left unacknowledged, so it must still show once the sale's answer is
  // written.
  queue("v1", "void_order", "order", "K", R"({"request":{"voided_at":"2024-07-15T08:40:00Z","reason":"mistake"}})");
  ASSERT_TRUE(fold(create, R"({"id":"S","status":"completed"})"));
  const auto row = get(kOrder, "K");
  // The kept leg has no is_cash and gains none: flags are filled in the answer's legs, not in
  // stored ones that stay.
  EXPECT_EQ(json::to_string(*row->raw.find("payment_legs")), R"([{"amount":9,"method":"card"}])");
  EXPECT_EQ(json::to_string(*row->raw.find("status")), R"("voided")");
  // The row was written before the fold and again by it, yet K has one payment: a rewrite must not
  // add the leg a second time.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_payments WHERE okey='K'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_details"), 0);  // not a full order
}

// A sale the ledger holds nothing of under its key: the answer makes its row, or takes the row
// the feed wrote under the server id; a void queued for the sale is laid over either way.
TEST_F(FoldTest, ASaleNotStoredUnderItsKeyTakesItsServerRowAndItsQueuedVoid) {
  // This record has no idempotency key, so the row sits under the server id until the sale's
  // answer links S3 to N3.
  write(kOrder, "S3", R"({"id":"S3","status":"completed"})", LedgerWriteOrigin::ServerFeed(7));
  const struct {
    const char* key;
    const char* server_id;
    bool void_queued;
    const char* status;
  } cases[] = {
      {"N1", "S1", false, R"("completed")"},
      {"N2", "S2", true, R"("voided")"},
      {"N3", "S3", true, R"("voided")"},  // the feed's row under S3 becomes N3's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto create = queue(std::string("c-") + c.key, "create_order", "order", c.key);
    if (c.void_queued) {
      queue(std::string("v-") + c.key, "void_order", "order", c.key,
            R"({"request":{"voided_at":"2024-07-15T08:40:00Z","reason":"mistake"}})");
    }
    // The answer says "completed" in each case, so "voided" can only come from the queued command.
    ASSERT_TRUE(fold(create, std::string(R"({"id":")") + c.server_id + R"(","status":"completed"})"));
    const auto row = get(kOrder, c.key);
    ASSERT_TRUE(row);
    EXPECT_EQ(json::to_string(*row->raw.find("status")), c.status);
    EXPECT_EQ(one<std::optional<std::string>>("SELECT server_id FROM ledger_orders WHERE okey=?1", std::string(c.key)),
              c.server_id);
  }
  // Three rows are N1, N2 and N3. A fourth would mean the feed's row was copied rather than taken
  // over.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 3);  // no row stays under S3
}

TEST_F(FoldTest, TillOpenAndCloseAnswers) {
  write(kTill, "T", R"({"id":"T","status":"open","verification":"pin"})", LedgerWriteOrigin::Local());
  const auto open = queue("o1", "open_till", "till", "T");
  queue("c1", "close_till", "till", "T", R"({"request":{"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":50}})");
  // The answer's null verification must not wipe the stored "pin", while opening_cash 10 is new
  // and gets merged.
  EXPECT_EQ(fold(open, R"({"id":"T","status":"open","verification":null,"opening_cash":10})").value(), (Views{"outbox", "tills"}));
  // The terminal's verification stays, and the queued close still shows over the answer.
  EXPECT_EQ(raw(kTill, "T"),
            R"({"closed_at":"2024-07-15T20:00:00Z","closing_cash_declared":50,"id":"T","opening_cash":10,"status":"closed","verification":"pin"})");
  // Laying the queued close over the row leaves the bookkeeping of the answer's write as it was.
  EXPECT_EQ(book(kTill, "T"), (Book{"server", 0, 1, {}, {}}));

  write(kTill, "U", R"({"id":"U","verification":"pin"})", LedgerWriteOrigin::Local());
  // Unlike null, an object for verification does replace the stored "pin".
  ASSERT_TRUE(fold(queue("o2", "open_shift", "till", "U"), R"({"id":"U","verification":{"by":"M"}})"));
  EXPECT_EQ(raw(kTill, "U"), R"({"id":"U","verification":{"by":"M"}})");

  const auto close = queue("c2", "close_till", "till", "U");
  // The answer holds neither a till nor a shift record, so the row's content stays, but the tills
  // view is still reported.
  EXPECT_EQ(fold(close, R"({"ok":true})").value(), (Views{"outbox", "tills"}));
  EXPECT_EQ(raw(kTill, "U"), R"({"id":"U","verification":{"by":"M"}})");
  // The same item is folded again, now with a record under "shift". A close_till accepts that name
  // too, and the merge keeps the stored verification.
  ASSERT_TRUE(fold(close, R"({"shift":{"id":"U","status":"closed"}})"));
  EXPECT_EQ(raw(kTill, "U"), R"({"id":"U","status":"closed","verification":{"by":"M"}})");
}

TEST_F(FoldTest, ARefundSetsTheOrderStatusUnlessTheOrderHasQueuedWork) {
  write(kOrder, "A", R"({"idempotency_key":"A","status":"completed"})", LedgerWriteOrigin::ServerFeed(3));
  write(kOrder, "B", R"({"idempotency_key":"B","id":"SB","status":"completed"})", LedgerWriteOrigin::Server());
  // This queued void is what holds back the refund's status on order A; order B has no such
  // command.
  queue("v1", "void_order", "order", "A");
  write(kRefund, "R1", R"({"client_ref":"R1","amount":5})", LedgerWriteOrigin::Local());
  const auto r1 = queue("r1", "refund_order", "refund", "R1");
  // Orders and tills are reported even though A's status stays "completed".
  EXPECT_EQ(fold(r1, R"({"id":"SR1","order_id":"A","order_status":"refunded"})").value(),
            (Views{"outbox", "refunds", "orders", "tills"}));
  EXPECT_EQ(raw(kOrder, "A"), R"({"idempotency_key":"A","status":"completed"})");
  EXPECT_EQ(raw(kRefund, "R1"), R"({"amount":5,"client_ref":"R1","id":"SR1","order_id":"A","order_status":"refunded"})");

  // Found by the order's server id; the refund row is the answer's client key when the item names none.
  store::NewOutboxEntry e;
  // Built by hand because the item must name no entity, which leaves the answer's client_ref as
  // the source of the row key.
  e.id = "r2";
  e.op_type = "refund_order";
  e.payload = "{}";
  e.event_at = "2024-07-15T08:59:00Z";
  std::int64_t r2 = 0;
  {
    // The block releases the store lock before fold() runs, whose entry() takes it again.
    auto locked = store->store_lock();
    r2 = store::outbox_insert(locked, e).value();
  }
  // SB is the id inside order B's record, not its key, so the order is found by its server id.
  ASSERT_TRUE(fold(r2, R"({"id":"SR2","client_ref":"R2","order_id":"SB","order_status":"refunded"})"));
  EXPECT_EQ(json::to_string(*get(kOrder, "B")->raw.find("status")), R"("refunded")");
  EXPECT_EQ(book(kRefund, "R2"), (Book{"server", 0, 1, {}, {}}));
}

TEST_F(FoldTest, OtherCommandsOnlyMarkAnUnseenRowAcknowledged) {
  write(kOrder, "A", R"({"idempotency_key":"A"})", LedgerWriteOrigin::Local());
  write(kOrder, "B", R"({"idempotency_key":"B"})", LedgerWriteOrigin::ServerFeed(4));
  // Moves the clock past the time of the seeding writes, so local_updated_at shows that the fold
  // itself stamped the row.
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(fold(queue("x1", "attach_customer", "order", "A"), R"({"no_customer":1})").value(),
            (Views{"outbox", "outbox", "orders"}));
  // Only acked changes. The origin stays "local" because no server content was written.
  EXPECT_EQ(book(kOrder, "A"), (Book{"local", 0, 1, {}, {}}));
  EXPECT_EQ(one<std::int64_t>("SELECT local_updated_at FROM ledger_orders WHERE okey='A'"), clock.now_unix_millis());
  ASSERT_TRUE(fold(queue("x2", "print_receipt", "order", "B"), std::nullopt));
  // The feed has delivered this row (srv_seq 4), so acked stays 0.
  EXPECT_EQ(book(kOrder, "B"), (Book{"server", 4, 0, {}, {}}));
  // A create_order answered without an id falls back here too.
  EXPECT_EQ(fold(queue("x3", "create_order", "order", "missing"), R"({"id":""})").value(),
            (Views{"outbox", "outbox", "orders", "tills"}));
  // A kitchen item has no ledger row to mark, so nothing beyond the outbox is reported, and the
  // fold still succeeds.
  EXPECT_EQ(fold(queue("x4", "bump", "kitchen", "k1"), std::nullopt).value(), Views{"outbox"});

  // attach_customer with its field: the customer lands on the order, null included.
  EXPECT_EQ(fold(queue("x5", "attach_customer", "order", "B"), R"({"customer_id":null})").value(), (Views{"outbox", "orders"}));
  // The presence of customer_id decides, not its value: null is stored as the order's customer.
  EXPECT_EQ(raw(kOrder, "B"), R"({"customer_id":null,"idempotency_key":"B"})");
}

TEST_F(FoldTest, TheAnswersSyncSequenceLandsOnTheItemsRowUntilTheFeedHasIt) {
  write(kOrder, "seen", R"({"idempotency_key":"seen"})", LedgerWriteOrigin::ServerFeed(4));
  write(kOrder, "later", R"({"idempotency_key":"later"})", LedgerWriteOrigin::ServerAcked());
  // Puts 30 on the row, above the 20 that the loop passes, to show that a smaller sequence doesn't
  // replace a larger one.
  exec("UPDATE ledger_orders SET ack_seq=30 WHERE okey='later'");
  write(kTill, "T", R"({"id":"T","status":"open"})", LedgerWriteOrigin::Local());
  write(kTill, "L", R"({"id":"L","status":"open"})", LedgerWriteOrigin::Local());
  write(kOrder, "plain", R"({"idempotency_key":"plain"})", LedgerWriteOrigin::Local());
  // One fold and the row to look at afterwards. The book lists origin, srv_seq, acked and ack_seq
  // in that order; its last value is empty in every case here.
  struct Case {
    const char* what;
    const char* op;
    const char* type;
    const char* key;
    std::optional<std::string_view> answer;
    std::string_view row_type;
    const char* row;
    Book book;
  } cases[] = {
      {"a new sale", "create_order", "order", "new", R"({"id":"S1"})", kOrder, "new", {"server", 0, 1, 20, {}}},
      {"a sale the feed delivered first", "create_order", "order", "seen", R"({"id":"S2"})", kOrder, "seen",
       {"server", 4, 0, {}, {}}},
      {"never lowered", "void_order", "order", "later", R"({"id":"S3"})", kOrder, "later", {"server", 0, 1, 30, {}}},
      {"a cash movement", "cash_movement", "cash_movement", "C1", R"({"id":"SC","client_ref":"C1"})", kCashMovement,
       "C1", {"server", 0, 1, 20, {}}},
      {"an opening", "open_till", "till", "T", R"({"id":"T"})", kTill, "T", {"server", 0, 1, 20, {}}},
      {"an opening answered under another id", "open_till", "till", "L", R"({"id":"L2"})", kTill, "L",
       {"local", 0, 0, {}, {}}},
      {"a command without a fold of its own", "print_receipt", "order", "plain", std::nullopt, kOrder, "plain",
       {"local", 0, 1, 20, {}}},
  };
  for (const Case& c : cases) {
    // Sequence 20 goes in each time: the new sale stores 20, "seen" stores none because the feed
    // already has it, and "later" keeps 30.
    ASSERT_TRUE(fold(queue(std::string("i-") + c.key, c.op, c.type, c.key), c.answer, 20)) << c.what;
    EXPECT_EQ(book(c.row_type, c.row), c.book) << c.what;
  }
  // The opening was queued for L but answered as L2. L2 gets the server's record without the
  // sequence, and L isn't even marked acknowledged.
  EXPECT_EQ(book(kTill, "L2"), (Book{"server", 0, 1, {}, {}}));  // not the item's row
}

// The cached order is the service's own text when the fold is given it, unless the text gives a
// key twice (a reader of it would then read both): written again from the answer.
TEST_F(FoldTest, TheCachedOrderIsTheAnswersOwnTextWhenItGivesEachKeyOnce) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string_view cached;
  };
  // The spaces and the 1.50 of the first text survive only if it is stored untouched. In the
  // second, parsing keeps the later name, "coffee", and the order is written anew from that value.
  const Case cases[] = {
      {"as sent", R"({ "id": "S1", "total_amount": 1.50, "items": [ {"name": "tea"} ] })",
       R"({ "id": "S1", "total_amount": 1.50, "items": [ {"name": "tea"} ] })"},
      {"a key twice, nested", R"({"id":"S2","items":[{"name":"tea","name":"coffee"}]})",
       R"({"id":"S2","items":[{"name":"coffee"}]})"},
  };
  for (const Case& c : cases) {
    const json::Value answer = j(c.text);
    const std::string id = *answer.find("id")->as_string();
    const auto seq = queue("c-" + id, "create_order", "order", "K-" + id);
    // Repeats the steps of fold(), which has no way to pass the answer's text.
    exec("UPDATE outbox SET status='acked' WHERE seq=" + std::to_string(seq));
    const store::OutboxEntry e = entry(seq);
    ASSERT_TRUE(in_tx([&](LedgerConn db) { return fold_acked_op(db, e, answer, methods, 0, c.text); })) << c.what;
    EXPECT_EQ(one<std::string>("SELECT raw FROM order_details WHERE order_id='" + id + "'"), c.cached) << c.what;
  }
}

// Needs no fixture, since the merge works on values alone.
TEST(MergeAnswerFields, TopLevelFieldsReplaceWhole) {
  const json::Value stored = j(R"({"a":{"x":1,"y":2},"b":1})");
  // The inner "y" is gone because "a" is replaced, not merged, and the answer's null is stored as
  // a value rather than removing a key.
  EXPECT_EQ(json::to_string(merge_answer_fields(&stored, j(R"({"a":{"x":3},"c":null})"))), R"({"a":{"x":3},"b":1,"c":null})");
  // Keys of both on either side of each other, and an answer's key past every stored one.
  const json::Value spread = j(R"({"b":1,"d":2,"f":3})");
  // "a" lands before the first stored key, "d" changes from 2 to 9, "e" goes between two stored
  // keys and "g" after the last, so each way of interleaving the two sorted key lists occurs.
  EXPECT_EQ(json::to_string(merge_answer_fields(&spread, j(R"({"a":0,"d":9,"e":8,"g":7})"))),
            R"({"a":0,"b":1,"d":9,"e":8,"f":3,"g":7})");
  EXPECT_EQ(json::to_string(merge_answer_fields(&spread, j("{}"))), R"({"b":1,"d":2,"f":3})");
  // With nothing stored and an array as the answer, the empty starting object comes back.
  EXPECT_EQ(json::to_string(merge_answer_fields(nullptr, j(R"([1])"))), "{}");
  const json::Value list = j("[1]");
  EXPECT_EQ(json::to_string(merge_answer_fields(&list, j(R"({"a":1})"))), "[1]");
}

}  // namespace
}  // namespace velto::ledger
