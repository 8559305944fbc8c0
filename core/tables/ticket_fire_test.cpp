// A cart sent to the kitchen as a new ticket or a further round: the command, the held order's
// end and the emptied cart commit together or not at all (a failing statement at every step, a
// process killed inside the commit), the round is announced only after the commit, and a round
// for a bill this terminal does not know keeps its cart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/cart/cart_keys.h"
#include "core/store/names.h"
#include "core/tables/tables_test_fixture.h"
#include "core/tables/ticket_fire.h"
#include "testing/kill_child.h"
#include "testing/lan_recorder.h"

namespace velto::tables {
namespace {

using test::held;
using test::table;

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kTable = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kItem = "33333333-3333-4333-8333-333333333333";
constexpr std::string_view kCustomer = "44444444-4444-4444-8444-444444444444";

class TicketFire : public test::TablesFixture {
 protected:
  FloorActor actor = test::test_actor();
  cart::CartLock cart_lock;
  testing::LanRecorder lan;

  std::string key(std::string_view entry, std::string_view context) { return cart::cart_key(entry, context); }

  void put_cart(std::string_view context, std::string meta = "{}") {
    ASSERT_TRUE(store->kv_set(key(cart::entry::lines, context),
                              R"([{"item_id":")" + std::string(kItem) + R"(","name":"Soup","unit_price_minor":450,"qty":2}])"));
    ASSERT_TRUE(store->kv_set(key(cart::entry::meta, context), meta));
  }
  std::string lines(std::string_view context) { return kv(key(cart::entry::lines, context)); }

  Result<TicketFiredView> fire(store::Store& s, FireTicketInput input, bool may_attach = false) {
    return fire_ticket(cart_lock, s, actor, FireSession{std::string(kBranch), may_attach}, input, lan.sender());
  }
  Result<TicketFiredView> add_round(store::Store& s, std::optional<std::string> context, std::string_view ticket) {
    return add_ticket_round(cart_lock, s, actor, kBranch, context, ticket, lan.sender());
  }

  // Kills a child running `op` on its own store: inside the commit of its first outbox write, or
  // after the call returned.
  void run_and_kill(const std::function<bool(store::Store&)>& op, bool inside) {
    store.reset();
    std::shared_ptr<store::Store> own;
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&]() -> sqlite3* {
          auto opened = schema::open_store(path, clock);
          if (!opened) return nullptr;
          own = *opened;
          return own->store_lock().conn().raw();
        },
        "outbox", inside, [&] { return op(*own); }));
    store = schema::open_store(path, clock).value();
  }
};

TEST_F(TicketFire, AFiredTableCartQueuesItsTicketEndsItsHeldOrderEmptiesAndAnnouncesRoundOne) {
  seed_tables({table(std::string(kTable), "seated")});
  seed_held({held("H1", "resumed", std::string(kTable), "dev-a")});
  put_cart(kTable, R"({"name":"Window","draft_id":"H1","covers":3,"customer_id":")" + std::string(kCustomer) + "\"}");

  auto fired = fire(*store, {.table_id = std::string(kTable)});
  ASSERT_TRUE(fired) << fired.error().display();
  EXPECT_TRUE(fired->queued);
  EXPECT_FALSE(fired->notice);

  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  const store::OutboxEntry& item = items[0];
  EXPECT_EQ(item.id, fired->ticket_id);
  EXPECT_EQ(item.idempotency_key, fired->ticket_id);
  EXPECT_EQ(item.op_type, store::op::open_ticket);
  EXPECT_EQ(item.user_id, "u1");
  EXPECT_FALSE(item.depends_on_seq);
  // Keys in byte order; the customer is left out without "customers.attach".
  const std::string T = fired->ticket_id;
  const std::regex want(
      R"(\{"ticket_id":")" + T + R"(","request":\{"branch_id":")" + std::string(kBranch) +
      R"(","customer_name":"Window","guest_count":3,"idempotency_key":")" + T +
      R"(","items":\[\{"addons":\[\],"menu_item_id":")" + std::string(kItem) +
      R"(","optional_field_ids":\[\],"quantity":2,"unit_price":450\}\],"round_idempotency_key":"[0-9a-f-]{36}","table_id":")" +
      std::string(kTable) + R"("\}\})");
  EXPECT_TRUE(std::regex_match(item.payload, want)) << item.payload;

  EXPECT_EQ(held_list()[0].status, "completed");
  EXPECT_EQ(tables()[0].status, "seated");  // the ticket sits where the held order sat
  EXPECT_EQ(lines(kTable), "[]");
  auto sent = lan.messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].topic, "kitchen");
  EXPECT_EQ(sent[0].event_type, "kitchen.fired");
  auto ticket = json::parse(sent[0].data).value();
  EXPECT_EQ(*ticket.find("table_label"), json::Value("Table " + std::string(kTable)));
  EXPECT_EQ(*ticket.find("round_number"), json::Value(1));
  EXPECT_EQ(*ticket.find("status"), json::Value("firing"));
  auto replay = json::parse(sent[0].replay_op.value()).value();
  EXPECT_EQ(*replay.find("op"), json::Value("fire_open_ticket"));
  EXPECT_EQ(*replay.find("teller_id"), json::Value("u1"));
}

// A kitchen bill carries no deal: the round goes without its cart's deals, each said once.
TEST_F(TicketFire, ATableCartsDealsComeOffWithTheirNoticesWhenItsRoundGoes) {
  seed_tables({table(std::string(kTable), "seated")});
  put_cart(kTable);
  ASSERT_TRUE(store->kv_set(key(cart::entry::deals, kTable),
                            R"([{"id":"a","deal_id":"d","name":"Soup pair","times":1,"discount":100,"lines":[]}])"));
  auto fired = fire(*store, {.table_id = std::string(kTable)});
  ASSERT_TRUE(fired) << fired.error().display();
  EXPECT_EQ(kv(key(cart::entry::deals, kTable)), "[]");
  // Said for what it is: the table's bill takes no deal (the cart did not change).
  EXPECT_EQ(kv(cart::entry::deal_notices), R"(["Soup pair came off: a table's bill can't carry a deal"])");
  EXPECT_EQ(outbox().front().payload.find("deal"), std::string::npos) << "the bill's request names no deal";
}

TEST_F(TicketFire, ACustomerTheUserMayAttachGoesWithTheTicketAfterItsQueuedCreation) {
  put_cart("", R"({"customer_id":" )" + std::string(kCustomer) + " \"}");
  store::NewOutboxEntry created;
  created.id = "customer:" + std::string(kCustomer);
  created.op_type = store::op::create_customer;
  created.idempotency_key = created.id;
  created.payload = "{}";
  created.event_at = actor.now;
  auto seq = store::outbox_enqueue(*store, created);
  ASSERT_TRUE(seq);

  auto fired = fire(*store, {.customer_name = std::string("  ")}, true);
  ASSERT_TRUE(fired) << fired.error().display();
  auto queued = store::outbox_queued_item(*store, fired->ticket_id).value().value();
  EXPECT_EQ(queued.depends_on_seq, *seq);
  EXPECT_NE(queued.payload.find(R"("customer_id":")" + std::string(kCustomer) + "\""), std::string::npos);
  EXPECT_EQ(queued.payload.find("customer_name"), std::string::npos);  // blanks all round
  EXPECT_EQ(queued.payload.find("table_id"), std::string::npos);       // the walk-in cart
}

TEST_F(TicketFire, ARoundOnATicketStillQueuedDependsOnItAndAnnouncesRoundZero) {
  seed_tables({table(std::string(kTable), "seated")});
  put_cart("");
  auto opened = fire(*store, {});
  ASSERT_TRUE(opened);
  const std::int64_t open_seq = outbox()[0].seq;
  put_cart(kTable);

  auto round = add_round(*store, std::string(kTable), opened->ticket_id);
  ASSERT_TRUE(round) << round.error().display();
  EXPECT_EQ(round->ticket_id, opened->ticket_id);
  EXPECT_TRUE(round->queued);
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].op_type, store::op::ticket_add_round);
  EXPECT_EQ(items[1].depends_on_seq, open_seq);
  const std::regex want(R"(\{"ticket_id":")" + opened->ticket_id + R"(","round_id":")" + items[1].id +
                        R"(","request":\{"idempotency_key":")" + items[1].id + R"(","items":\[.*\]\}\})");
  EXPECT_TRUE(std::regex_match(items[1].payload, want)) << items[1].payload;
  EXPECT_EQ(lines(kTable), "[]");
  auto sent = lan.messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(*json::parse(sent[0].data).value().find("table_label"), json::Value());  // the walk-in bill
  EXPECT_EQ(*json::parse(sent[1].data).value().find("table_label"), json::Value("Table " + std::string(kTable)));
  EXPECT_EQ(*json::parse(sent[1].data).value().find("round_number"), json::Value(0));
  auto replay = json::parse(sent[1].replay_op.value()).value();
  EXPECT_EQ(*replay.find("op"), json::Value("add_ticket_round"));
  EXPECT_EQ(*replay.find("ticket_id"), json::Value(opened->ticket_id));
}

TEST_F(TicketFire, AnEmptyCartQueuesAndSendsNothing) {
  EXPECT_EQ(fire(*store, {}).error(), VeltoError::validation("cart", "cart is empty"));
  put_cart("");
  auto opened = fire(*store, {});
  ASSERT_TRUE(opened);
  EXPECT_EQ(add_round(*store, std::nullopt, opened->ticket_id).error(),
            VeltoError::validation("cart", "cart is empty"));
  EXPECT_EQ(outbox().size(), 1u);
  EXPECT_EQ(lan.messages().size(), 1u);
}

// A round for a bill this terminal never saw would empty the cart into a command the service
// refuses. A synced open bill, or an opening queued or already acknowledged here, takes it.
TEST_F(TicketFire, ARoundForABillNotOnThisDeviceKeepsTheCartAndAKnownBillTakesIt) {
  constexpr std::string_view kSynced = "55555555-5555-4555-8555-555555555555";
  put_cart("");
  const std::string before = lines("");
  EXPECT_EQ(add_round(*store, std::nullopt, kSynced).error(),
            VeltoError::validation("ticket_id", "this bill is not on this device yet"));
  EXPECT_EQ(lines(""), before);
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(lan.messages().empty());

  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)", kSynced, kBranch,
        R"({"id":")" + std::string(kSynced) + R"(","branch_id":")" + std::string(kBranch) +
            R"(","status":"open","subtotal":0,"opened_at":"2026-03-01T11:00:00Z",)"
            R"("opened_by":"5e000000-0000-4000-8000-000000000001","items":[]})"));
  }
  auto round = add_round(*store, std::nullopt, kSynced);
  ASSERT_TRUE(round) << round.error().display();
  EXPECT_EQ(outbox().size(), 1u);
  EXPECT_FALSE(outbox()[0].depends_on_seq);  // the service has it already

  // An opening the service acknowledged before its row was pulled.
  put_cart("");
  auto opened = fire(*store, {});
  ASSERT_TRUE(opened);
  {
    const std::int64_t seq = outbox().back().seq;
    auto locked = store->store_lock();
    ASSERT_TRUE(store::outbox_mark_acked(locked, seq, std::nullopt));
  }
  put_cart("");
  EXPECT_TRUE(add_round(*store, std::nullopt, opened->ticket_id));
}

// The store fails at each statement in turn: every failure leaves no command, the cart's lines,
// the held order and no kitchen notice; the first success has them all.
TEST_F(TicketFire, AFailingStatementAnywhereLeavesTheCommandAndTheEmptyCartTogetherOrNeither) {
  seed_held({held("H1", "resumed", std::nullopt, "dev-a")});
  put_cart(kTable, R"({"draft_id":"H1"})");
  const std::string before = lines(kTable);
  at_every_fault([&] { return fire(*store, {.table_id = std::string(kTable)}); },
                 [&] {
                   EXPECT_TRUE(outbox().empty());
                   EXPECT_EQ(lines(kTable), before);
                   EXPECT_EQ(held_list()[0].status, "resumed");
                   EXPECT_TRUE(lan.messages().empty());
                 });
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(lines(kTable), "[]");
  EXPECT_EQ(held_list()[0].status, "completed");
  EXPECT_EQ(lan.messages().size(), 1u);

  // The other call: a further round on that ticket.
  const std::string ticket = outbox()[0].id;
  put_cart("");
  const std::string walk_in = lines("");
  at_every_fault([&] { return add_round(*store, std::nullopt, ticket); },
                 [&] {
                   EXPECT_EQ(outbox().size(), 1u);
                   EXPECT_EQ(lines(""), walk_in);
                   EXPECT_EQ(lan.messages().size(), 1u);
                 });
  EXPECT_EQ(outbox().size(), 2u);
  EXPECT_EQ(lines(""), "[]");
  EXPECT_EQ(lan.messages().size(), 2u);
}

TEST_F(TicketFire, AProcessKilledInsideTheCommitLeavesNeitherAndOneKilledAfterLeavesBoth) {
  put_cart("");
  const std::string before = lines("");
  auto fire_here = [&](store::Store& s) { return fire(s, {}).has_value(); };
  run_and_kill(fire_here, true);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(lines(""), before);

  run_and_kill(fire_here, false);
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(lines(""), "[]");

  // The same for a round on the ticket the child queued.
  const std::string ticket = outbox()[0].id;
  put_cart(kTable);
  const std::string table_lines = lines(kTable);
  auto round_here = [&](store::Store& s) { return add_round(s, std::string(kTable), ticket).has_value(); };
  run_and_kill(round_here, true);
  EXPECT_EQ(outbox().size(), 1u);
  EXPECT_EQ(lines(kTable), table_lines);
  run_and_kill(round_here, false);
  EXPECT_EQ(outbox().size(), 2u);
  EXPECT_EQ(lines(kTable), "[]");
}

}  // namespace
}  // namespace velto::tables
