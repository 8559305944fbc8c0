/*
 * Checks the held-order calls against the fixture's core, signed in as u7 with its clock set 90
 * seconds back and two tables in the store. One test reads the actor directly; the other makes the
 * calls and follows their effects through the outbox, the held order and the change feed.
 */
#include "core/held_order_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_test_fixture.h"
#include "core/store/outbox_queries.h"
#include "core/tables/tables_test_fixture.h"

namespace velto {
namespace {

using tables::test::held;
using tables::test::table;

class HeldOrderCalls : public test::CoreFixture {
 protected:
  void SetUp() override {
    session::SessionState s;
    s.snapshot.user_id = "u7";
    s.snapshot.branch_id = "b1";
    test::sign_in(*core, s);
    core->clock_skew()->store(-90);
    ASSERT_TRUE(core->store().kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{
                                                        table("T1", "seated"), table("T2")})));
  }
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(core->store()).value(); }
};

TEST_F(HeldOrderCalls, TheActorIsThisTerminalTheSkewedClockAndTheSignedInUser) {
  const tables::FloorActor actor = floor_actor(*core);
  EXPECT_EQ(actor.device_id, core->lan_device_id());
  // Each side reads the clock for itself, so this needs both readings to give the same text.
  EXPECT_EQ(actor.now, core->now_with_clock_skew().to_rfc3339());
  EXPECT_EQ(actor.user_id, "u7");
  EXPECT_EQ(actor.clock_offset_ms, -90000);
  test::sign_out(*core);
  // Signed out means no user id at all, not an empty one.
  EXPECT_EQ(floor_actor(*core).user_id, std::nullopt);
}

TEST_F(HeldOrderCalls, AssigningAndDiscardingQueueTheTableCommandsWithTheActorsStamp) {
  // The order already sits at T1, so assigning T2 also has a table to leave.
  auto mine = held("h1", "held", "T1");
  ASSERT_TRUE(core->store().kv_set("held:mirror", json::to_json(std::vector<cart::HeldWire>{mine})));
  auto changes = core->store().store_subscribe_changes();
  ASSERT_TRUE(assign_draft_table_call(*core, "h1", "T2"));
  ASSERT_TRUE(discard_draft(*core, "h1"));
  // An unknown id succeeds and queues nothing: the three payloads below all come from h1.
  ASSERT_TRUE(discard_draft(*core, "no-such-order"));
  std::vector<std::string> payloads;
  for (const auto& item : outbox()) {
    payloads.push_back(item.payload);
    EXPECT_EQ(item.user_id, "u7");
    EXPECT_EQ(item.clock_offset_ms, -90000);
    EXPECT_EQ(item.event_at, core->now_with_clock_skew().to_rfc3339());
  }
  // The move queues two commands, leaving T1 and then taking T2. The discard queues the third, for
  // T2 and not T1, so it worked from the table the move had stored.
  EXPECT_EQ(payloads, (std::vector<std::string>{R"({"table_id":"T1","request":{"bus":false}})",
                                                R"({"table_id":"T2","request":{}})",
                                                R"({"table_id":"T2","request":{"bus":false}})"}));
  EXPECT_EQ(cart::find_held_order(core->store(), "h1").value()->status, "discarded");
  auto first = changes.try_recv();
  ASSERT_EQ(first.status, store::ChangeReceiver::Status::message);
  EXPECT_EQ(first.message, (store::ChangeMessage{"floor", "outbox"}));
}

}  // namespace
}  // namespace velto
