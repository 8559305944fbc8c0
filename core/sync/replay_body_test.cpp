/*
 * Checks build_replay_body against exact JSON texts and rules, using a real store opened through
 * the schema. The fixture makes outbox items and an environment from a few adjustable fields, and
 * the tests fill the id map or ledger rows when an id or a time depends on them. Bodies are
 * compared as compact text, so an extra, missing or renamed member fails a test. The groups
 * covered are one body per operation type, idempotency keys, refusal texts, server ids in place of
 * local ones, and the time corrections.
 */
#include "core/sync/replay_body.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/schema/migrate.h"
#include "testing/manual_clock.h"

namespace velto::sync::replay_body_test {

using testing::ManualClock;

// These ids are spliced into both the payloads and the expected bodies, so the two sides cannot
// drift apart when one is changed.
const std::string kBranch = "11111111-1111-4111-8111-111111111111";
const std::string kTill = "55555555-5555-4555-8555-555555555555";
const std::string kOrder = "66666666-6666-4666-8666-666666666666";

class ReplayBodyTest : public ::testing::Test {
 protected:
  // Declared before `store`, because members are initialised in this order and the store is opened
  // with the clock.
  ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();
  // A test changes skew_secs and now directly; env() reads them afresh on each call, so a change
  // counts from the next body built.
  std::int64_t skew_secs = 0;
  DateTime now = DateTime::parse_rfc3339("2024-07-15T21:59:30Z").value();

  ReplayBodyEnv env() {
    // "D1" and "K7Q" are this terminal's id and code. Where they show up in an expected body, the
    // builder filled them in; "D9" or "D2" there came from the payload.
    return ReplayBodyEnv{*store, skew_secs, "D1", "K7Q", now};
  }
  static store::OutboxEntry item(std::string op, std::string payload, std::optional<std::string> user = "U1") {
    // Neither the idempotency key nor the clock offset is set, so by default a body carries no key
    // of its own and its times are not shifted. A test that needs either sets it on the returned
    // entry.
    store::OutboxEntry e;
    e.seq = 1;
    e.id = "c1";
    e.op_type = std::move(op);
    e.payload = std::move(payload);
    e.user_id = std::move(user);
    return e;
  }
  // The compact body, or "refused: <text>".
  std::string body(const store::OutboxEntry& e) {
    // Folding a refusal into the text lets one string comparison check both outcomes, and a failed
    // build shows its reason in the test output.
    auto b = build_replay_body(env(), e);
    if (!b) return "refused: " + b.error();
    return json::to_string(b->body);
  }
};

TEST_F(ReplayBodyTest, GoldenBodiesOfEveryOperationType) {
  // Built apart from the table because the payload has to splice in the branch and till ids; the
  // raw strings break off at each id and start again after it.
  const std::string sale = R"({"request":{"branch_id":")" + kBranch +
                           R"(","items":[],"payment_method":"cash","till_id":")" + kTill + R"("}})";
  const std::string settle = R"({"ticket_id":"k","request":{"payment_method":"cash","till_id":")" + kTill +
                             R"("},"approval":{"id":"a"}})";
  struct Case {
    std::string op;
    std::string payload;
    std::string body;
    // Checked apart from the body, since the rule is not part of what is sent.
    ReplayRule rule;
  };
  // Members stand in byte order in the expected texts whatever their order in the payload. Some
  // rows carry a second point: "junk" vanishes from a cash movement because its request goes
  // through a record, while "extra" survives in create_customer, which sends the payload as read.
  // An approval of null leaves no member, an attach_customer of {} still builds with a null
  // customer and an empty order id, and the old shift names go out as the till operations.
  const std::vector<Case> cases = {
      {"open_till", R"({"branch_id":"","request":{"opening_cash":500}})",
       R"({"branch_id":"","device_code":"K7Q","device_id":"D1","op":"open_till","request":{"opening_cash":500,)"
       R"("verification":"unverified"},"teller_id":"U1","verification":"unverified"})",
       ReplayRule::strict},
      {"open_shift", R"({"request":{"opening_cash":1},"branch_id":"B","device_id":"D9","device_code":"X","verification":"lan"})",
       R"({"branch_id":"B","device_code":"X","device_id":"D9","op":"open_till","request":{"opening_cash":1,)"
       R"("verification":"lan"},"teller_id":"U1","verification":"lan"})",
       ReplayRule::strict},
      {"close_till", R"({"till_id":"T","request":{"closing_cash_declared":900}})",
       R"({"device_id":"D1","op":"close_till","request":{"closing_cash_declared":900,"reconciliation":[]},)"
       R"("teller_id":"U1","till_id":"T"})",
       ReplayRule::needs_record},
      {"close_shift", R"({"shift_id":"T","device_id":"D2","request":{"closing_cash_declared":0,"reconciliation":[]}})",
       R"({"device_id":"D2","op":"close_till","request":{"closing_cash_declared":0,"reconciliation":[]},)"
       R"("teller_id":"U1","till_id":"T"})",
       ReplayRule::needs_record},
      {"cash_movement", R"({"till_id":"T","request":{"amount":-50,"note":"float","kind":"pay_out","junk":1}})",
       R"({"device_id":"D1","op":"cash_movement","request":{"amount":-50,"kind":"pay_out","note":"float"},)"
       R"("teller_id":"U1","till_id":"T"})",
       ReplayRule::needs_record},
      {"spot_report_view", R"({"till_id":"T","request":{"z":1},"approval":null})",
       R"({"device_id":"D1","op":"spot_report_view","request":{"z":1},"teller_id":"U1","till_id":"T"})",
       ReplayRule::needs_record},
      {"create_order", sale,
       R"({"device_code":null,"device_id":"D1","op":"create_order","request":{"branch_id":")" + kBranch +
           R"(","device_id":"D1","items":[],"payment_method":"cash","till_id":")" + kTill +
           R"("},"teller_id":"U1"})",
       ReplayRule::strict},
      {"void_order", R"({"order_id":"o1","request":{"reason":"mistake"},"approval":{"id":"a"}})",
       R"({"approval":{"id":"a"},"op":"void_order","order_id":"o1","request":{"reason":"mistake"},"teller_id":"U1"})",
       ReplayRule::needs_order},
      {"refund_order",
       R"({"request":{"amount":100,"method":"cash","order_id":")" + kOrder + R"(","reason":"goodwill"}})",
       R"({"op":"refund_order","request":{"amount":100,"method":"cash","order_id":")" + kOrder +
           R"(","reason":"goodwill"},"teller_id":"U1"})",
       ReplayRule::needs_record},
      {"attach_customer", R"({})", R"({"customer_id":null,"op":"attach_customer","order_id":"","teller_id":"U1"})",
       ReplayRule::needs_record},
      {"create_customer", R"({"name":"Hoda","extra":[1]})",
       R"({"op":"create_customer","request":{"extra":[1],"name":"Hoda"},"teller_id":"U1"})", ReplayRule::needs_record},
      {"award_loyalty_points", R"({"request":{"branch_id":")" + kBranch + R"(","phone":"010"}})",
       R"({"op":"award_loyalty_points","request":{"branch_id":")" + kBranch + R"(","phone":"010"},"teller_id":"U1"})",
       ReplayRule::needs_record},
      {"open_ticket", R"({"ticket_id":"k","request":{"branch_id":")" + kBranch + R"(","items":[]}})",
       R"({"op":"fire_open_ticket","origin_device_id":"D1","request":{"branch_id":")" + kBranch +
           R"(","items":[]},"teller_id":"U1"})",
       ReplayRule::needs_record},
      {"ticket_add_round", R"({"ticket_id":"k","round_id":"r","request":{"items":[]}})",
       R"({"op":"add_ticket_round","origin_device_id":"D1","request":{"items":[]},"teller_id":"U1","ticket_id":"k"})",
       ReplayRule::strict},
      {"void_ticket", R"({"ticket_id":"k","request":{"reason":"other","note":"spilt"}})",
       R"({"op":"void_open_ticket","request":{"note":"spilt","reason":"other"},"teller_id":"U1","ticket_id":"k"})",
       ReplayRule::needs_record},
      {"void_ticket_line", R"({"ticket_id":"k","item_id":"i","request":{}})",
       R"({"item_id":"i","op":"void_ticket_line","request":{},"teller_id":"U1","ticket_id":"k"})",
       ReplayRule::needs_record},
      {"settle_open_ticket", settle,
       R"({"approval":{"id":"a"},"op":"settle_open_ticket","request":{"payment_method":"cash","till_id":")" + kTill +
           R"("},"teller_id":"U1","ticket_id":"k"})",
       ReplayRule::strict},
      {"set_ticket_customer", R"({"ticket_id":"k","customer_id":"c"})",
       R"({"customer_id":"c","op":"set_ticket_customer","teller_id":"U1","ticket_id":"k"})", ReplayRule::needs_record},
      {"hold_table", R"({"table_id":"t1","request":{"party_size":4}})",
       R"({"op":"hold_table","request":{"party_size":4},"table_id":"t1","teller_id":"U1"})", ReplayRule::needs_record},
      {"clear_table", R"({"table_id":"t1","request":{}})",
       R"({"op":"clear_table","request":{},"table_id":"t1","teller_id":"U1"})", ReplayRule::needs_record},
      {"release_table", R"({"table_id":"t1","request":null})",
       R"({"op":"release_table","request":null,"table_id":"t1","teller_id":"U1"})", ReplayRule::needs_record},
      {"swap_tables", R"({"request":{"table_a":"t1","table_b":"t2"}})",
       R"({"op":"swap_tables","request":{"table_a":"t1","table_b":"t2"},"teller_id":"U1"})", ReplayRule::strict},
      {"create_table_transfer", R"({"transfer_id":"x","request":{"to":"t2"}})",
       R"({"op":"create_table_transfer","request":{"to":"t2"},"teller_id":"U1"})", ReplayRule::needs_record},
      {"cancel_table_transfer", R"({"transfer_id":"x","request":{}})",
       R"({"op":"cancel_table_transfer","teller_id":"U1","transfer_id":"x"})", ReplayRule::needs_record},
      {"fulfill_table_transfer", R"({"transfer_id":"x","request":{"a":1}})",
       R"({"op":"fulfill_table_transfer","request":{"a":1},"teller_id":"U1","transfer_id":"x"})",
       ReplayRule::needs_record},
      {"seat_booking", R"({"booking_id":"b","request":{"table_ids":["t1"]}})",
       R"({"booking_id":"b","op":"seat_booking","request":{"table_ids":["t1"]},"teller_id":"U1"})",
       ReplayRule::needs_record},
      {"no_show_booking", R"({"booking_id":"b"})", R"({"booking_id":"b","op":"no_show_booking","teller_id":"U1"})",
       ReplayRule::needs_record},
      {"bump_kitchen", R"({"item_id":"K1"})", R"({"item_id":"K1","op":"bump_kitchen_item","teller_id":"U1"})",
       ReplayRule::needs_record},
      {"unbump_kitchen", R"({"item_id":"K1"})", R"({"item_id":"K1","op":"unbump_kitchen_item","teller_id":"U1"})",
       ReplayRule::needs_record},
      {"record_waste", R"({"request":{"qty":2},"approval":{"id":"m"}})",
       R"({"approval":{"id":"m"},"op":"record_waste","request":{"qty":2},"teller_id":"U1"})", ReplayRule::strict},
      {"record_staff_drink", R"({"request":{"item":"tea"},"approval":null})",
       R"({"op":"record_staff_drink","request":{"item":"tea"},"teller_id":"U1"})", ReplayRule::needs_record},
      {"lan_mirror", R"([1,"two"])", R"([1,"two"])", ReplayRule::needs_record},
  };
  // One row for each type the builder accepts. A new type needs its row here and a higher count; a
  // row lost by accident stops the test.
  ASSERT_EQ(cases.size(), 32u);
  for (const Case& c : cases) {
    // Names the operation in a failure, as the assertions below are shared by all rows.
    SCOPED_TRACE(c.op);
    auto b = build_replay_body(env(), item(c.op, c.payload));
    // An assertion that stops the test, because the lines after it dereference the result.
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(json::to_string(b->body), c.body);
    EXPECT_EQ(b->rule, c.rule);
  }
}

// Every floor act, look at a till's cash (and its print) and customer named for a sale or a bill
// carries its item's own key: the same act made twice is two items, two keys and two bodies, so
// the service applies both; one item sent again is the same body. A sale carries its key inside
// its request, as before.
TEST_F(ReplayBodyTest, EachFloorActLookAndCustomerCarriesItsOwnKey) {
  // The two spot_report_view rows differ only in "printed": looking at a till and printing that
  // look are separate acts, and both must carry a key.
  const std::pair<const char*, const char*> acts[] = {
      {"hold_table", R"({"table_id":"t1","request":{"party_size":4}})"},
      {"clear_table", R"({"table_id":"t3","request":{}})"},
      {"release_table", R"({"table_id":"t1","request":{"bus":false}})"},
      {"swap_tables", R"({"request":{"table_a":"t2","table_b":"t4"}})"},
      {"create_table_transfer", R"({"transfer_id":"x","request":{"to":"t2"}})"},
      {"cancel_table_transfer", R"({"transfer_id":"x","request":{}})"},
      {"fulfill_table_transfer", R"({"transfer_id":"x","request":{"a":1}})"},
      {"seat_booking", R"({"booking_id":"b","request":{"table_ids":["t6"]}})"},
      {"no_show_booking", R"({"booking_id":"b"})"},
      {"spot_report_view", R"({"till_id":"t","request":{"id":"v1","printed":false},"device_id":"d"})"},
      {"spot_report_view", R"({"till_id":"t","request":{"id":"v1","printed":true},"device_id":"d"})"},
      {"attach_customer", R"({"customer_id":"c1","order_id":"o1"})"},
      {"set_ticket_customer", R"({"customer_id":"c1","ticket_id":"tk"})"},
  };
  for (const auto& [op, payload] : acts) {
    SCOPED_TRACE(op);
    // Two items alike in type, payload and teller, standing for the same act made twice; the key
    // is the one thing that tells them apart.
    store::OutboxEntry first = item(op, payload), again = item(op, payload);
    first.idempotency_key = std::string(op) + ":a";
    again.idempotency_key = std::string(op) + ":b";
    auto a = build_replay_body(env(), first), b = build_replay_body(env(), again);
    ASSERT_TRUE(a && b);
    // find gives a null pointer for a missing member, so this has to hold before the key is
    // dereferenced below.
    ASSERT_NE(a->body.find("idempotency_key"), nullptr);
    ASSERT_NE(b->body.find("idempotency_key"), nullptr);
    EXPECT_EQ(*a->body.find("idempotency_key")->as_string(), std::string(op) + ":a");
    EXPECT_EQ(*b->body.find("idempotency_key")->as_string(), std::string(op) + ":b");
    // Giving the second body the first one's key and then comparing the whole texts proves that
    // nothing else differs, which separate checks of single members would not show.
    b->body.set("idempotency_key", json::Value(std::string(op) + ":a"));
    EXPECT_EQ(json::to_string(a->body), json::to_string(b->body)) << "the two differ only in their keys";
    EXPECT_EQ(body(first), body(first)) << "a retry of one item sends the same body";
  }
  store::OutboxEntry sale = item("create_order", R"({"request":{"branch_id":")" + kBranch +
                                                     R"(","items":[],"payment_method":"cash","till_id":")" + kTill +
                                                     R"("}})");
  // The item has a key, so its absence from the body below comes from the create_order path and
  // not from an empty key.
  sale.idempotency_key = "k1";
  auto built = build_replay_body(env(), sale);
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->body.find("idempotency_key"), nullptr) << "a sale's key stays in its request";
}

TEST_F(ReplayBodyTest, RefusalsAreFinalTexts) {
  EXPECT_EQ(body(item("bump_kitchen", R"({"item_id":"K1"})", std::nullopt)),
            "refused: queued op has no teller attribution");
  // The mirror's payload would pass through unread by the teller logic, yet the missing teller is
  // still refused, which fixes the order of the checks.
  EXPECT_EQ(body(item("lan_mirror", "{}", std::nullopt)), "refused: queued op has no teller attribution");
  EXPECT_EQ(body(item("OPEN_TILL", "{}")), "refused: unknown op_type OPEN_TILL");
  // One letter more than the server's own "bump_kitchen_item": neither a near match nor a prefix
  // is accepted.
  EXPECT_EQ(body(item("bump_kitchen_items", "{}")), "refused: unknown op_type bump_kitchen_items");
  // The full text is compared, position included, since the reader's message is passed on word for
  // word after the prefix.
  EXPECT_EQ(body(item("bump_kitchen", "{}")), "refused: payload: missing field `item_id` at line 1 column 2");
  EXPECT_EQ(body(item("record_waste", R"({"approval":null})")), "refused: payload: no request");
  // Only the prefix is compared; the rest is the parser's wording for broken JSON, which this test
  // leaves free to change.
  EXPECT_EQ(body(item("create_customer", "{")).rfind("refused: payload: ", 0), 0u);
}

TEST_F(ReplayBodyTest, KnownServerIdsReplaceLocalOnes) {
  // Teaches the store that bill "k" is SRV-K on the server; "other" below has neither a map entry
  // nor a kitchen ticket, so it goes out as it is.
  ASSERT_TRUE(store->id_map_put("open_ticket", "k", "SRV-K"));
  EXPECT_EQ(body(item("void_ticket", R"({"ticket_id":"k","request":{}})")),
            R"({"op":"void_open_ticket","request":{},"teller_id":"U1","ticket_id":"SRV-K"})");
  EXPECT_EQ(body(item("void_ticket", R"({"ticket_id":"other","request":{}})")),
            R"({"op":"void_open_ticket","request":{},"teller_id":"U1","ticket_id":"other"})");

  // A sale known here by its key: the id map holds the server id a mirrored sale's answer gave.
  ASSERT_TRUE(store->id_map_put("order", kOrder, "S1"));
  // A well-formed id that no table knows, for the case where the local id must be sent.
  const std::string other = "77777777-7777-4777-8777-777777777777";
  struct Case {
    // Goes into the trace, because several rows share one op and the op alone would not say which
    // failed.
    const char* what;
    std::string op;
    std::string payload;
    std::string sent;
  };
  // The mirrored rows keep teller U2 although the item belongs to U1. The last row shows the limit
  // of the rewriting: a mirrored attach_customer keeps its order_id even though the map knows that
  // sale, as only voids and refunds are looked into for one.
  const std::vector<Case> cases = {
      {"a void", "void_order", R"({"order_id":")" + kOrder + R"(","request":{"reason":"x"}})",
       R"({"op":"void_order","order_id":"S1","request":{"reason":"x"},"teller_id":"U1"})"},
      {"a void of an unknown sale", "void_order", R"({"order_id":")" + other + R"(","request":{"reason":"x"}})",
       R"({"op":"void_order","order_id":")" + other + R"(","request":{"reason":"x"},"teller_id":"U1"})"},
      {"a refund", "refund_order",
       R"({"request":{"amount":5,"method":"cash","order_id":")" + kOrder + R"(","reason":"customer_request"}})",
       R"({"op":"refund_order","request":{"amount":5,"method":"cash","order_id":"S1","reason":"customer_request"},)"
       R"("teller_id":"U1"})"},
      {"a mirrored void", "lan_mirror", R"({"op":"void_order","order_id":")" + kOrder + R"(","teller_id":"U2"})",
       R"({"op":"void_order","order_id":"S1","teller_id":"U2"})"},
      {"a mirrored refund", "lan_mirror",
       R"({"op":"refund_order","request":{"client_ref":"r","order_id":")" + kOrder + R"("},"teller_id":"U2"})",
       R"({"op":"refund_order","request":{"client_ref":"r","order_id":"S1"},"teller_id":"U2"})"},
      {"a mirrored void of an unknown sale", "lan_mirror", R"({"op":"void_order","order_id":"k9"})",
       R"({"op":"void_order","order_id":"k9"})"},
      {"another mirrored command", "lan_mirror", R"({"op":"attach_customer","order_id":")" + kOrder + R"("})",
       R"({"op":"attach_customer","order_id":")" + kOrder + R"("})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(body(item(c.op, c.payload)), c.sent);
  }
  // The ledger's server id goes before the id map's.
  {
    // The inner block releases the lock before body() is called below; the builder takes the store
    // lock itself.
    auto locked = store->store_lock();
    // The row's key is the sale's local id and its server_id differs from it, which the look-up
    // for voids and refunds demands.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_orders (okey, server_id, branch_id, till_id, status, payment_method, created_at, raw, "
        "srv_seq, origin, local_updated_at) VALUES (?1, 'S2', 'B', 'T', 'completed', 'cash', "
        "'2024-07-15T09:00:00Z', '{}', 1, 'server', 0)",
        kOrder));
  }
  // The id map still holds S1 for this key, so S2 in the result shows which source is asked first.
  EXPECT_EQ(body(item("void_order", R"({"order_id":")" + kOrder + R"(","request":{"reason":"x"}})")),
            R"({"op":"void_order","order_id":"S2","request":{"reason":"x"},"teller_id":"U1"})");
}

TEST(SkewDelta, SaturatesAndIgnoresItemsWithoutSkew) {
  // An unset offset gives 0 and not 30000: without a skew from queueing time there is nothing to
  // measure a change against.
  EXPECT_EQ(skew_delta_ms(30, std::nullopt), 0);
  // 30 s now and 30000 ms then are the same skew in two units, so nothing moves.
  EXPECT_EQ(skew_delta_ms(30, 30000), 0);
  EXPECT_EQ(skew_delta_ms(60, 0), 60000);
  // Both steps hit the limit: the seconds saturate when turned into milliseconds, and taking away
  // -5 would then pass the maximum, so the result stays there.
  EXPECT_EQ(skew_delta_ms(INT64_MAX, -5), INT64_MAX);
}

TEST_F(ReplayBodyTest, TimeCorrectionsKeepTheBusinessDayAndTheTillOrder) {
  // Branch zone Africa/Cairo (the default): 20:59:30Z is 23:59:30 local in July (+03:00).
  struct Case {
    const char* what;
    const char* now;
    // Must be a whole number of seconds, since it is divided by 1000 to set skew_secs; 60000
    // becomes 60.
    std::int64_t delta_ms;
    const char* created_at;
    const char* sent;
  };
  // In the first row 60 s would carry the sale from 23:59:30 to 00:00:30 local, so it stays. The
  // second moves by 10 s and remains on its day. In the third the clock reads 20:49:30Z, so the
  // sale lies 600 s ahead, past the 240 s limit, and moves even though the day changes. The last
  // has nothing to move by.
  const Case cases[] = {
      {"crossing midnight keeps the queued time", "2024-07-15T20:59:30Z", 60000, "2024-07-15T20:59:30Z",
       "2024-07-15T20:59:30Z"},
      {"a shift within the day moves", "2024-07-15T20:59:30Z", 10000, "2024-07-15T20:59:30Z", "2024-07-15T20:59:40Z"},
      {"a clock that ran ahead is corrected across midnight", "2024-07-15T20:49:30Z", 60000, "2024-07-15T20:59:30Z",
       "2024-07-15T21:00:30Z"},
      {"no delta leaves it", "2024-07-15T20:59:30Z", 0, "2024-07-15T20:59:30Z", "2024-07-15T20:59:30Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    now = DateTime::parse_rfc3339(c.now).value();
    skew_secs = c.delta_ms / 1000;
    auto e = item("create_order", std::string(R"({"request":{"branch_id":")") + kBranch + R"(","created_at":")" +
                                      c.created_at + R"(","items":[],"payment_method":"cash","till_id":")" + kTill +
                                      R"("}})");
    // Without this the item would count as queued without a skew and no row would move; with 0 the
    // whole of skew_secs becomes the shift.
    e.clock_offset_ms = 0;
    auto b = build_replay_body(env(), e);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*b->body.find("request")->find("created_at")->as_string(), c.sent);
  }

  // A close never goes before the till's latest opening.
  {
    // The till has two openings on record, 10:00 in `raw` and 11:00 in `srv_raw`, so the checks
    // below can tell which one sets the limit. The block ends before the builder needs the lock.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_tills (id, branch_id, teller_id, status, opened_at, raw, srv_raw, srv_seq, origin, "
        "local_updated_at) VALUES ('T', 'B', 'U1', 'open', '2024-07-15T10:00:00Z', "
        "'{\"opened_at\":\"2024-07-15T10:00:00Z\"}', '{\"opened_at\":\"2024-07-15T11:00:00Z\"}', 1, 'server', 0)"));
  }
  // Set again so that the closing times below depend on the opening alone and not on whichever row
  // ran last above.
  skew_secs = 0;
  // Returns the closed_at that would be sent for a close of till T queued at the given time.
  auto close = [&](const char* closed_at) {
    auto e = item("close_till", std::string(R"({"till_id":"T","request":{"closing_cash_declared":0,"closed_at":")") +
                                    closed_at + R"("}})");
    return *build_replay_body(env(), e)->body.find("request")->find("closed_at")->as_string();
  };
  // One second before the later opening but almost an hour after the earlier one: being raised to
  // 11:00:00 shows that the later opening counts.
  EXPECT_EQ(close("2024-07-15T10:59:59Z"), "2024-07-15T11:00:00Z");
  // A close after both openings goes out with its own time, so the limit raises early times and
  // does not replace valid ones.
  EXPECT_EQ(close("2024-07-15T11:00:01Z"), "2024-07-15T11:00:01Z");
}

}  // namespace velto::sync::replay_body_test
