// A sale that carried staff drinks, sent by the core's outbox drain to the cloud service (a
// stand-in on 127.0.0.1): its answer prices the drinks or, from an older service, sends each drink
// on its own.
#include <gtest/gtest.h>

#include "api/models/queued_commands.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/ledger/staff_drink.h"
#include "core/staff/staff_drink_rows.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::staff {
namespace {

constexpr std::string_view kSyncDrink = "d0000000-0000-4000-8000-0000000000c1";
constexpr std::string_view kSyncSale = "e0000000-0000-4000-8000-0000000000e1";

// Signed in with a token, the scheduler paused (each pass is the test's own).
void start_signed_in(Core& core) {
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = true;
  velto::test::sign_in(core, state);
  core.net().set_token("tok");
  core.scheduler().set_paused(true);
}

// The drink that the sale carries, as written when it was recorded (comp 300, extras 50).
void seed_drink(Core& core) {
  auto locked = core.store().store_lock();
  EXPECT_TRUE(ledger::upsert_staff_drink_row(
      {locked.conn(), locked.clock()},
      json::parse(R"({"id":")" + std::string(kSyncDrink) +
                  R"(","branch_id":"B1","business_date":"2026-12-18","quantity":1,"comp_minor":300,)"
                  R"("extras_minor":50,"recorded_at":"2026-12-18T09:00:00+00:00","note":"Ali"})")
          .value(),
      "local"));
}

void queue_drink_sale(Core& core) {
  api::CheckoutCommand cmd;
  api::OrderItemInput line;
  line.quantity = 1;
  line.staff_drink = api::StaffDrinkLine{.id = Uuid::parse(kSyncDrink).value(), .note = "Ali"};
  cmd.request.items.push_back(line);
  store::NewOutboxEntry e;
  e.id = std::string(kSyncSale);
  e.op_type = "create_order";
  e.idempotency_key = e.id;
  e.payload = json::to_json(cmd);
  e.event_at = "2026-12-18T09:00:00+00:00";
  e.user_id = "U1";
  e.entity_type = "order";
  e.entity_id = e.id;
  ASSERT_TRUE(store::outbox_enqueue(core.store(), e));
}

class StaffDrinkSyncTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock{*DateTime::parse_rfc3339("2026-12-18T10:00:00Z")};
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~StaffDrinkSyncTest() override { velto::test::release_core(core); }
  StaffDrinkSyncTest() {
    start_signed_in(*core);
    seed_drink(*core);
  }

  void queue_sale() { queue_drink_sale(*core); }
  json::Value row() {
    auto locked = core->store().store_lock();
    auto r = read_staff_drink_row(locked.conn(), kSyncDrink);
    return r && *r ? **r : json::Value();
  }
  std::vector<json::Value> sent() {
    std::vector<json::Value> out;
    for (const auto& r : cloud.requests()) out.push_back(json::parse(r.body).value());
    return out;
  }
};

TEST_F(StaffDrinkSyncTest, APricingServiceSetsTheDrinksCompWhenTheSaleIsAcknowledged) {
  queue_sale();
  cloud.script("POST", "/sync/replay",
               testing::Reply{.body = R"({"id":"srv-1","items":[{"staff_drink_id":")" + std::string(kSyncDrink) +
                                      R"(","staff_comp_minor":200}]})"});
  ASSERT_TRUE(velto::flush_outbox(*core));
  const json::Value r = row();
  EXPECT_EQ(std::tuple(r.find("comp_minor")->as_i64(), r.find("extras_minor")->as_i64(), *r.find("order_id")->as_string()),
            std::tuple(200, 150, "srv-1"));
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_FALSE(core->store().kv_get("staff_old_server:srv-1").value());
}

TEST_F(StaffDrinkSyncTest, AnOlderServiceHasTheDrinkSentOnItsOwnOnTheNextPass) {
  queue_sale();
  cloud.script("POST", "/sync/replay", testing::Reply{.body = R"({"id":"srv-1","items":[{"item_name":"Latte"}]})"});
  cloud.script("POST", "/sync/replay", testing::Reply{.body = "{}"});
  ASSERT_TRUE(velto::flush_outbox(*core));
  EXPECT_EQ(core->store().kv_get("staff_old_server:srv-1").value(), "1");
  EXPECT_EQ(core->store().kv_get("staff_old_server:" + std::string(kSyncSale)).value(), "1");
  ASSERT_TRUE(velto::flush_outbox(*core));

  const auto bodies = sent();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(*bodies[1].find("op")->as_string(), "record_staff_drink");
  const json::Value* request = bodies[1].find("request");
  EXPECT_EQ(*request->find("order_id")->as_string(), "srv-1");
  EXPECT_EQ(*request->find("recorded_at")->as_string(), "2026-12-18T09:00:00+00:00");
  EXPECT_EQ(request->find("comp_minor"), nullptr);
  auto locked = core->store().store_lock();
  EXPECT_EQ(locked.conn()
                .query_one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE status='acked' AND id=?1",
                                         "staff_drink:" + std::string(kSyncDrink))
                .value(),
            1);
}

// The process stops at every point of the pass that sends the sale: from the k-th hold of the
// store lock on, every statement fails, as if the process were gone (the answer may already be
// committed, the drinks not yet touched). The next start on the same file finishes the work: the
// drink is priced once by a pricing service, or sent on its own once for an older service.
TEST(StaffDrinkStopTest, DrinksOfASaleAcknowledgedBeforeAStopAreFinishedAtTheNextStart) {
  struct Case {
    const char* name;
    std::string answer;
    bool priced;
  };
  const Case cases[] = {
      {"pricing service",
       R"({"id":"srv-1","items":[{"staff_drink_id":")" + std::string(kSyncDrink) + R"(","staff_comp_minor":200}]})",
       true},
      {"older service", R"({"id":"srv-1","items":[{"item_name":"Latte"}]})", false},
  };
  for (const Case& c : cases) {
    bool stopped = true;
    for (std::uint32_t k = 0; stopped; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", stopped at hold " + std::to_string(k));
      velto::testing::TempDir dir;
      const std::string path = dir.file("till.db");
      testing::FakeCloud cloud;
      cloud.set_reply("POST", "/sync/replay", testing::Reply{.body = c.answer});
      testing::ManualClock clock{*DateTime::parse_rfc3339("2026-12-18T10:00:00Z")};
      testing::ManualSleeper sleeper{clock};
      const auto start = [&] {
        auto core = velto::test::make_test_core(clock, sleeper, {.db_path = path, .base_url = cloud.base_url()});
        EXPECT_TRUE(core) << core.error().display();
        start_signed_in(**core);
        return std::move(*core);
      };
      {
        auto core = start();
        seed_drink(*core);
        queue_drink_sale(*core);
        core->store().arm_fault(store::StoreFaultMode::interrupt, k, 0);
        (void)velto::flush_outbox(*core);
        stopped = core->store().fault_hook().fired;
        velto::test::release_core(core);
      }
      auto core = start();
      // The second pass sends what the first queued after its list of due items was read.
      ASSERT_TRUE(velto::flush_outbox(*core));
      ASSERT_TRUE(velto::flush_outbox(*core));
      auto locked = core->store().store_lock();
      auto& conn = locked.conn();
      const json::Value r = read_staff_drink_row(conn, kSyncDrink).value().value();
      EXPECT_EQ(*r.find("order_id")->as_string(), "srv-1");
      const auto count = [&](const std::string& sql) { return conn.query_one<std::int64_t>(sql).value(); };
      EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status<>'acked'"), 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM kv WHERE k LIKE 'staff_drinks_due:%'"), 0);
      if (c.priced) {
        EXPECT_EQ(std::tuple(r.find("comp_minor")->as_i64(), r.find("extras_minor")->as_i64()), std::tuple(200, 150));
        EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE op_type='record_staff_drink'"), 0);
      } else {
        EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE op_type='record_staff_drink'"), 1);
        EXPECT_EQ(store::kv_value_on(conn, "staff_old_server:srv-1").value(), "1");
        std::size_t sent_alone = 0;
        for (const auto& request : cloud.requests()) {
          sent_alone += request.body.find(R"("op":"record_staff_drink")") != std::string::npos;
        }
        EXPECT_EQ(sent_alone, 1u);
      }
    }
  }
}

}  // namespace
}  // namespace velto::staff
