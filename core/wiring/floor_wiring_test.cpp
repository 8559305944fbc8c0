/*
 * Tests the floor calls with real stores on temporary files and a fake service. Commands go into a
 * core's cache and outbox, a refresh fetches the service's lists, and the tests check how the two
 * are merged, what a bad reply leaves alone and when nothing is asked. Each core stands for one
 * terminal; the last test runs two against the same fake floor and does the outbox drain by hand,
 * so the order in which their holds arrive is fixed.
 */
#include "core/wiring/floor_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/tables/floor_plan.h"
#include "core/tables/transfer_wire.h"
#include "testing/fake_cloud.h"
#include "testing/fake_floor.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using testing::Reply;

// T comes first, and the tests rely on it when they read t[0].
constexpr std::string_view kTables = R"([{"id":"T","label":"1"},{"id":"U","label":"2"}])";

// Each transfer gets its own occupant, the id with an H before it: transfer A moves held order HA.
std::string transfer_json(std::string id, std::string status) {
  return R"({"id":")" + id + R"(","branch_id":"b1","occupant_kind":"held_order","occupant_id":"H)" + id +
         R"(","status":")" + status + R"("})";
}

class FloorCalls : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::FakeCloud cloud;
  testing::FakeFloor floor;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};

  // The file name sets both the database and the user, so "a.db" and "b.db" are separate terminals
  // with separate users on one branch.
  std::shared_ptr<Core> make_core(std::string file) {
    auto core =
        test::make_test_core(clock, sleeper, {.db_path = dir.file(file), .base_url = cloud.base_url() + "/api"}).value();
    session::SessionState state;
    state.snapshot.org_id = "o1";
    state.snapshot.branch_id = "b1";
    state.snapshot.user_id = "u-" + file;
    test::sign_in(*core, state);
    return core;
  }
  // Keeps only floor paths, so other traffic from the core cannot upset the comparisons. The
  // question mark is added even when the query is empty.
  std::vector<std::string> floor_requests() {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests()) {
      if (r.path.starts_with("/api/floor/")) out.push_back(r.path + "?" + r.query);
    }
    return out;
  }
  static std::vector<std::string> transfer_ids(Core& core) {
    std::vector<std::string> ids;
    const auto mirror = tables::load_transfer_mirror(core.store()).value();
    for (const auto& t : mirror) ids.push_back(t.id);
    return ids;
  }
};

TEST_F(FloorCalls, ARefreshAsksTheThreeListsInOrderAndLaysTheQueuedCommandsOver) {
  floor.serve(cloud, "/api");
  floor.set_tables(std::string(kTables));
  floor.set_transfers("2026-03-01T10:00:00Z", "[" + transfer_json("A", "waiting") + "," +
                                                  transfer_json("B", "fulfilled") + "," +
                                                  transfer_json("C", "waiting") + "]");
  auto core = make_core("a.db");
  ASSERT_TRUE(seat_table(*core, "T", 2));  // offline: only in the cache and the outbox
  // A cancel queued for X keeps the local X whatever the server says.
  ASSERT_TRUE(core->store().kv_set("transfers:mirror", "[" + transfer_json("X", "cancelled") + "]"));
  // The mirrored X is cancelled already; this call puts the command in the outbox, and that queued
  // command is what protects X in the refresh.
  ASSERT_TRUE(cancel_transfer(*core, "X"));

  refresh_floor_from_server(*core);
  EXPECT_EQ(floor_requests(), (std::vector<std::string>{"/api/floor/sections?branch_id=b1",
                                                        "/api/floor/tables?branch_id=b1",
                                                        "/api/floor/transfers?branch_id=b1"}));
  auto t = tables::load_floor_tables(core->store()).value();
  EXPECT_EQ(t[0].status, "seated");  // the queued hold laid over the server's free table
  // X stays in front from the local mirror, A and C follow from the reply, and B is left out
  // because it is already fulfilled.
  EXPECT_EQ(transfer_ids(*core), (std::vector<std::string>{"X", "A", "C"}));
  // The cursor is the server time of the transfers reply, not the terminal's own clock.
  EXPECT_EQ(core->store().kv_get("transfers:cursor").value(), "2026-03-01T10:00:00Z");

  // The next refresh sends the cursor verbatim; a feed cursor is never sent.
  cloud.clear_log();
  refresh_floor_from_server(*core);
  // The value is unchanged but escaped for the query, each colon becoming %3A. The transfers are
  // asked for last, so back() is their request.
  EXPECT_EQ(floor_requests().back(), "/api/floor/transfers?branch_id=b1&since=2026-03-01T10%3A00%3A00Z");
  ASSERT_TRUE(core->store().kv_set("transfers:cursor", "seq:42"));
  cloud.clear_log();
  refresh_floor_from_server(*core);
  // Without a usable cursor the since parameter is left out and the full list is requested.
  EXPECT_EQ(floor_requests().back(), "/api/floor/transfers?branch_id=b1");
  test::release_core(core);
}

TEST_F(FloorCalls, AFailedOrCutTablesReplyWritesNeitherList) {
  cloud.script("GET", "/api/floor/sections", Reply{.body = R"([{"id":"S2","name":"New"}])"});
  cloud.script("GET", "/api/floor/transfers", Reply{.body = R"({"server_time":"T1","transfers":[]})"});
  auto core = make_core("a.db");
  ASSERT_TRUE(core->store().kv_set("floor:sections", R"([{"id":"S1","name":"Old"}])"));
  // Three ways to fail: an error status, a body cut off in transit, and a complete reply whose row
  // has no label.
  for (Reply bad : {Reply{.status = 500, .body = "{}"}, Reply{.body = std::string(kTables), .cut_body = true},
                    Reply{.body = R"([{"id":"T"}])"}}) {
    cloud.set_reply("GET", "/api/floor/tables", bad);
    refresh_floor_from_server(*core);
    // The sections reply was good, yet the old section remains: sections are written only together
    // with a readable tables list.
    EXPECT_EQ(core->store().kv_get("floor:sections").value(), R"([{"id":"S1","name":"Old"}])");
    EXPECT_EQ(core->store().kv_get("floor:tables").value(), std::nullopt);
  }
  EXPECT_EQ(core->store().kv_get("transfers:cursor").value(), "T1");  // the transfers still asked
  test::release_core(core);
}

TEST_F(FloorCalls, AFullyPulledBranchAsksNothingAndTheRequestNeedsASession) {
  auto core = make_core("a.db");
  ASSERT_TRUE(core->store().kv_set("sync:last_full_at:b1", ""));
  refresh_floor_from_server(*core);
  EXPECT_TRUE(floor_requests().empty());
  // The request succeeds although there is nothing to ask for; only a missing session makes it
  // fail.
  EXPECT_TRUE(request_floor_refresh(*core));
  test::sign_out(*core);
  auto r = request_floor_refresh(*core);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::unauthenticated);
  test::release_core(core);
}

// Two terminals hold the same table offline; the service takes the first hold and refuses the
// second. Once the loser's item is dead, a refresh shows both the server's floor.
TEST_F(FloorCalls, TwoTerminalsSeeTheServersTableAfterTheLosersHoldDies) {
  floor.serve(cloud, "/api");
  floor.set_tables(std::string(kTables));
  auto first = make_core("a.db");
  auto second = make_core("b.db");
  refresh_floor_from_server(*first);
  refresh_floor_from_server(*second);
  ASSERT_TRUE(seat_table(*first, "T", 2));
  // Sets the two holds three minutes apart, so the seated_at comparison below can tell whose hold
  // is shown.
  clock.advance(std::chrono::minutes(3));
  // Accepted because the second terminal works on its own cache, which still shows T as free.
  ASSERT_TRUE(seat_table(*second, "T", 5));

  // The drain's part: each terminal's hold goes to the service; the refused one dies.
  for (Core* core : {first.get(), second.get()}) {
    const auto pending = store::outbox_list_pending(core->store()).value();
    for (const auto& item : pending) {
      const int status = floor.hold(item.payload);
      if (status == 409) {
        // A dead item is no longer laid over the server's list; left pending, it would keep
        // showing the party of five.
        ASSERT_TRUE(store::outbox_mark_dead(core->store(), item.seq, "server 409: table_taken"));
      } else {
        ASSERT_EQ(status, 200);
        ASSERT_TRUE(core->store().kv_set("acked", "x"));
        // The acknowledgement is written under the store's lock, which the call takes as its
        // argument.
        auto locked = core->store().store_lock();
        ASSERT_TRUE(store::outbox_mark_acked(locked, item.seq, std::nullopt));
      }
    }
  }
  floor.set_transfers("T9", "[" + transfer_json("X", "waiting") + "]");
  refresh_floor_from_server(*first);
  refresh_floor_from_server(*second);
  for (Core* core : {first.get(), second.get()}) {
    auto t = tables::load_floor_tables(core->store()).value();
    EXPECT_EQ(t[0].status, "seated");
    EXPECT_EQ(t[0].party_size, 2);  // the first terminal's party
    // Both terminals must show the first one's seating time, so the loser's own later time has
    // been replaced too.
    EXPECT_EQ(t[0].seated_at, tables::load_floor_tables(first->store()).value()[0].seated_at);
    EXPECT_EQ(transfer_ids(*core), (std::vector<std::string>{"X"}));
  }
  test::release_core(first);
  test::release_core(second);
}

}  // namespace
}  // namespace velto
