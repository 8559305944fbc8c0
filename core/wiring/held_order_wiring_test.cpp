/*
 * Drives the held-order calls on the fixture's core and checks what they leave behind in the held
 * mirror, the cart, the outbox and the scheduler's request count. HeldOrderCalls covers the table
 * commands and the restore and complete cycle for an ordinary user; DraftActApproval covers a
 * cashier who must ask a manager before discarding. The tests seed the store directly and then act
 * through the wiring functions. Steps within a test build on each other, so their order matters.
 */
#include "core/wiring/held_order_wiring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_test_fixture.h"
#include "core/checkout/cart_header.h"
#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/sync/scheduler.h"
#include "core/store/outbox_queries.h"
#include "core/tables/tables_test_fixture.h"
#include "core/wiring/cart_wiring.h"

namespace velto {
namespace {

using tables::test::held;
using tables::test::table;

// Signs in u7 on branch b1 with two tables on the floor, T1 seated and T2 as the helper makes it.
class HeldOrderCalls : public test::CoreFixture {
 protected:
  void SetUp() override {
    session::SessionState s;
    s.snapshot.user_id = "u7";
    s.snapshot.branch_id = "b1";
    test::sign_in(*core, s);
    // A skew other than zero makes a stamp that ignored it visible: the tests expect -90 here to
    // arrive as -90000 in the actor and on the outbox entries.
    core->clock_skew()->store(-90);
    ASSERT_TRUE(core->store().kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{
                                                        table("T1", "seated"), table("T2")})));
  }
  // Lists the open entries; the payload checks below depend on their order.
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(core->store()).value(); }
};

TEST_F(HeldOrderCalls, TheActorIsThisTerminalTheSkewedClockAndTheSignedInUser) {
  const tables::FloorActor actor = floor_actor(*core);
  EXPECT_EQ(actor.device_id, core->lan_device_id());
  EXPECT_EQ(actor.now, core->now_with_clock_skew().to_rfc3339());
  EXPECT_EQ(actor.user_id, "u7");
  EXPECT_EQ(actor.clock_offset_ms, -90000);
  test::sign_out(*core);
  // Signing out removes the user from the actor, yet the actor can still be built.
  EXPECT_EQ(floor_actor(*core).user_id, std::nullopt);
}

TEST_F(HeldOrderCalls, AssigningAndDiscardingQueueTheTableCommandsWithTheActorsStamp) {
  auto mine = held("h1", "held", "T1");
  // The mirror is written directly, so h1 is held on T1 without a hold command in the outbox to
  // disturb the count.
  ASSERT_TRUE(core->store().kv_set("held:mirror", json::to_json(std::vector<cart::HeldWire>{mine})));
  // The subscription has to come before the acts, because the end of the test reads the first
  // message they cause.
  auto changes = core->store().store_subscribe_changes();
  const std::uint64_t kicks = core->scheduler().requests();
  ASSERT_TRUE(assign_draft_table_call(*core, "h1", "T2"));
  // The hold is sent at once, as a sale is, not with the next turn of the minute's loop.
  EXPECT_EQ(core->scheduler().requests(), kicks + 1);
  ASSERT_TRUE(discard_draft(*core, "h1", std::nullopt));
  EXPECT_EQ(core->scheduler().requests(), kicks + 2);
  // An unknown order is a success with nothing to do: the three payloads below come from the two
  // calls before this one.
  ASSERT_TRUE(discard_draft(*core, "no-such-order", std::nullopt));
  std::vector<std::string> payloads;
  for (const auto& item : outbox()) {
    payloads.push_back(item.payload);
    EXPECT_EQ(item.user_id, "u7");
    EXPECT_EQ(item.clock_offset_ms, -90000);
    EXPECT_EQ(item.event_at, core->now_with_clock_skew().to_rfc3339());
  }
  // The assignment gives two commands, a release of T1 and a hold on T2; the discard then releases
  // T2. Both releases carry bus false, since no sale took place.
  EXPECT_EQ(payloads, (std::vector<std::string>{R"({"table_id":"T1","request":{"bus":false}})",
                                                R"({"table_id":"T2","request":{}})",
                                                R"({"table_id":"T2","request":{"bus":false}})"}));
  EXPECT_EQ(cart::find_held_order(core->store(), "h1").value()->status, "discarded");
  auto first = changes.try_recv();
  ASSERT_EQ(first.status, store::ChangeReceiver::Status::message);
  // One message names both the floor and the outbox, so a listener learns of the table change and
  // its queued command together.
  EXPECT_EQ(first.message, (store::ChangeMessage{"floor", "outbox"}));
}

TEST_F(HeldOrderCalls, ARestoreResumesAnotherUsersOrderUnderItsCreatorAndAnEmptiedCartGivesItBack) {
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [](const cart::CartConn& db) {
    // Two lattes at 500 each give the line total of 1000 that is checked after the restore.
    return cart::store_cart_lines(db, "T1", {cart::test::line_of("latte", 500, 2)});
  }));
  ASSERT_TRUE(hold_cart_on_table(*core, "T1", "Window", std::nullopt, std::nullopt, "T1"));
  const std::string id = cart::load_held_mirror(core->store()).value()[0].id;
  const std::size_t queued = outbox().size();
  // Captures the stored text of the cart keys and the held mirror, so comparing two captures shows
  // whether the refused restore changed either.
  auto cart_and_held = [&] {
    auto all = core->store().kv_scan_prefix("cart:").value();
    all.emplace_back("held:mirror", core->store().kv_get("held:mirror").value().value_or(""));
    return all;
  };

  test::sign_out(*core);
  const auto before = cart_and_held();
  EXPECT_EQ(restore_draft(*core, "", id).error(),
            VeltoError::forbidden("held_order", "Sign in to open a parked order."));
  EXPECT_EQ(cart_and_held(), before);

  // The second user shares branch b1, so the restore crosses users but not branches.
  session::SessionState other;
  other.snapshot.user_id = "u8";
  other.snapshot.branch_id = "b1";
  test::sign_in(*core, other);
  auto lines = restore_draft(*core, "", id);
  ASSERT_TRUE(lines) << lines.error().display();
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].item_id, "latte");
  EXPECT_EQ((*lines)[0].line_total_minor, 1000);
  auto owner = cart::read_cart(core->store(), [](const cart::CartConn& db) { return cart::load_cart_owner(db, ""); });
  ASSERT_TRUE(owner && *owner);
  EXPECT_EQ((*owner)->user_id, "u7");  // the order's creator, not the user who resumed it
  // The restore itself queues no table command.
  EXPECT_EQ(outbox().size(), queued);
  EXPECT_EQ(cart::find_held_order(core->store(), id).value()->status, "resumed");

  // The header names the order, so emptying the cart gives it back.
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(),
                                [](const cart::CartConn& db) { return cart::store_cart_lines(db, "", {}); }));
  // The check follows both writes, the emptied lines and then this header change, and by then the
  // order must be held again with no device claiming it.
  ASSERT_TRUE(checkout::cart_set_meta(cart_env(*core), "", cart::CartMeta{.name = "Walk-in"}));
  const cart::HeldWire back = cart::find_held_order(core->store(), id).value().value();
  EXPECT_EQ(back.status, "held");
  EXPECT_EQ(back.claimed_by_device, std::nullopt);
}

TEST_F(HeldOrderCalls, CompletingARestoredOrderBussesItsTableAndMovesTheHoldToTheSale) {
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [](const cart::CartConn& db) {
    return cart::store_cart_lines(db, "T1", {cart::test::line_of("latte", 500)});
  }));
  ASSERT_TRUE(hold_cart_on_table(*core, "T1", "Window", std::nullopt, std::nullopt, "T1"));
  const std::string id = cart::load_held_mirror(core->store()).value()[0].id;
  // The order was parked on T1 but is opened in the cart of T2, which gives the completion below
  // two different tables to deal with.
  ASSERT_TRUE(restore_draft(*core, "T2", id));
  const std::size_t queued = outbox().size();
  ASSERT_TRUE(complete_draft(*core, id, std::string("T2")));
  EXPECT_EQ(cart::find_held_order(core->store(), id).value()->status, "completed");
  const auto items = outbox();
  ASSERT_EQ(items.size(), queued + 2);
  // Here the release of T1 carries bus true, unlike after an assignment or a discard, because the
  // order ended in a sale. The hold on T2 follows it.
  EXPECT_EQ(items[queued].payload, R"({"table_id":"T1","request":{"bus":true}})");
  EXPECT_EQ(items[queued + 1].payload, R"({"table_id":"T2","request":{}})");
  ASSERT_TRUE(complete_draft(*core, id, std::string("T2")));  // once only
  EXPECT_EQ(outbox().size(), queued + 2);
}

// Signs in a cashier for whom orders.void is something to ask a manager for, and stores a manager
// who has that capability. H1 and H2 are both held, so an approval for one can be tried on the
// other.
class DraftActApproval : public test::CoreFixture {
 protected:
  void SetUp() override {
    std::vector<cart::HeldWire> list = {held("H1", "held"), held("H2", "held")};
    for (auto& h : list) h.created_by = std::string(test::kSupervisorId);  // not the cashier's own
    ASSERT_TRUE(core->store().kv_set("held:mirror", json::to_json(list)));
    test::store_approval_staff(core->store(), test::kApprovalBranch,
                               {{std::string(test::kManagerId), "Mona", "4321", R"("capabilities":["orders.void"])"}});
    session::AuthzGrants grants;
    grants.ask_manager = {"orders.void"};
    test::sign_in(*core, test::cashier_session(grants));
  }
};

TEST_F(DraftActApproval, TheActIsCheckedBeforeTheOrderAndOnlyADiscardIsApproved) {
  struct Case {
    std::string act, held;
    VeltoError error;
  };
  // The act is matched by exact case, so "Discard" is unknown. H9 was not seeded, and resuming it
  // answers "not found" rather than "needs no approval": the order is looked up before that second
  // answer is given.
  const std::vector<Case> cases = {
      {"Discard", "H1", VeltoError::validation("act", "unknown queue act")},
      {"resume", "H1", VeltoError::validation("act", "resuming a held order needs no approval")},
      {"resume", "H9", VeltoError::validation("draft", "held order not found")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.act + " " + c.held);
    EXPECT_EQ(approve_draft_act(*core, "4321", c.act, c.held).error(), c.error);
  }
  auto approval = approve_draft_act(*core, "4321", "discard", "H1");
  ASSERT_TRUE(approval) << approval.error().display();
  EXPECT_EQ(approval->capability, "orders.void");
  EXPECT_EQ(approval->approver_id, test::kManagerId);
}

TEST_F(DraftActApproval, ADiscardSpendsItsApprovalOnThatOrderOnly) {
  const VeltoError refused = VeltoError::forbidden("held_order", "This needs a manager's approval.");
  EXPECT_EQ(discard_draft(*core, "H1", std::nullopt).error(), refused);
  const api::ApprovalView approval = approve_draft_act(*core, "4321", "discard", "H1").value();
  ASSERT_TRUE(discard_draft(*core, "H1", approval));
  EXPECT_EQ(cart::find_held_order(core->store(), "H1").value()->status, "discarded");
  // Spending an approval writes a record under its id that names the act and the order. That ties
  // it to H1, so the next call with H2 is refused and H2 stays held.
  EXPECT_EQ(core->store().kv_get("approval_used:" + approval.id).value(), "held_discard:H1");
  EXPECT_EQ(discard_draft(*core, "H2", approval).error(), refused);
  EXPECT_EQ(cart::find_held_order(core->store(), "H2").value()->status, "held");
  ASSERT_TRUE(discard_draft(*core, "H1", approval));  // the same discard again: nothing more to do
}

// The discard's mirror of the other acts: a hand-made approval, or one older than 30 days, discards
// nothing.
TEST_F(DraftActApproval, AHandMadeOrOldApprovalDiscardsNothing) {
  const VeltoError refused = VeltoError::forbidden("held_order", "This needs a manager's approval.");
  const api::ApprovalView old = approve_draft_act(*core, "4321", "discard", "H1").value();
  auto forged = old;
  // Only the id differs from the genuine approval, and the clock has not moved yet, so this
  // refusal cannot come from age.
  forged.id = "0f0f0f0f-0000-4000-8000-000000000001";
  EXPECT_EQ(discard_draft(*core, "H1", forged).error(), refused);
  // One millisecond past 30 days is enough for the refusal. This approval was not spent before, so
  // its age is what counts.
  clock.advance(std::chrono::days(30) + std::chrono::milliseconds(1));
  EXPECT_EQ(discard_draft(*core, "H1", old).error(), refused);
  EXPECT_EQ(cart::find_held_order(core->store(), "H1").value()->status, "held");
  // A new approval at the advanced clock discards the same order, which shows that the refusals
  // came from the approvals and not from H1.
  ASSERT_TRUE(discard_draft(*core, "H1", approve_draft_act(*core, "4321", "discard", "H1").value()));
}

}  // namespace
}  // namespace velto
