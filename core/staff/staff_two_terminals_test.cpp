// Two terminals of one branch, each on its own store file, recording staff drinks at once and
// then learning of each other's through the peers and the server.
#include <gtest/gtest.h>

#include <thread>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/ledger/staff_drink.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_drink_rows.h"
#include "core/staff/staff_pool.h"
#include "core/store/store.h"
#include "core/wiring/staff_wiring.h"
#include "testing/temp_dir.h"

namespace velto::staff {
namespace {

class TwoTerminalsTest : public ::testing::Test {
 protected:
  testing::ManualClock clock{*DateTime::parse_rfc3339("2026-12-18T10:00:00Z")};
  testing::ManualSleeper sleeper{clock};
  testing::TempDir dir;
  std::shared_ptr<Core> a = open("a.db");
  std::shared_ptr<Core> b = open("b.db");

  ~TwoTerminalsTest() override {
    velto::test::release_core(a);
    velto::test::release_core(b);
  }

  std::shared_ptr<Core> open(const char* file) {
    auto core = velto::test::make_test_core(clock, sleeper, {.db_path = dir.file(file)}).value();
    session::SessionState state;
    state.snapshot.user_id = "aaaaaaaa-0000-4000-8000-000000000001";
    state.snapshot.branch_id = "B1";
    state.authz = session::AuthzGrants{.capabilities = {"orders.staff_drink.record"}};
    velto::test::sign_in(*core, state);
    EXPECT_TRUE(core->store().kv_set("cache:staff_pool_settings",
                                     R"({"enabled":true,"daily_allowance":3,"eligible_item_ids":["latte"]})"));
    return core;
  }

  static std::vector<json::Value> rows(Core& core) {
    auto locked = core.store().store_lock();
    std::vector<json::Value> out;
    const auto raws = locked.conn().query_all<std::string>("SELECT raw FROM ledger_staff_drinks ORDER BY id").value();
    for (const std::string& raw : raws) {
      out.push_back(json::parse(raw).value());
    }
    return out;
  }
  static std::vector<std::int64_t> used_before(Core& core) {
    std::vector<std::int64_t> out;
    for (const json::Value& r : rows(core)) out.push_back(*r.find("used_before")->as_i64());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void write(Core& core, const json::Value& row, std::string_view origin) {
    auto locked = core.store().store_lock();
    ASSERT_TRUE(ledger::upsert_staff_drink_row({locked.conn(), locked.clock()}, row, origin));
  }
  static void from_server(Core& core, const json::Value& row) {
    auto locked = core.store().store_lock();
    ASSERT_TRUE(apply_server_staff_drink({locked.conn(), locked.clock()}, "staff_drink", *row.find("id")->as_string(),
                                         row));
  }
  static void acknowledge(Core& core) {
    auto locked = core.store().store_lock();
    ASSERT_TRUE(locked.conn().exec("UPDATE outbox SET status='acked'"));
  }
};

TEST_F(TwoTerminalsTest, EachDrinkCountsOnceOnBothTerminals) {
  for (Core* core : {a.get(), b.get()}) {
    std::vector<std::thread> threads;
    std::atomic<int> over{0};
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        const StaffDrinkInput input{.menu_item_id = "latte", .quantity = 1, .note = "Ali"};
        if (record_staff_drink(staff_env(*core), input, std::nullopt).value().overspent) ++over;
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(used_before(*core), (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(over.load(), 1);
  }
  const auto from_a = rows(*a);
  const auto from_b = rows(*b);

  // The peers bring each other's rows; a server copy of a drink whose command is still queued
  // leaves the local row alone.
  for (const auto& r : from_b) write(*a, r, "peer");
  for (const auto& r : from_a) write(*b, r, "peer");
  for (const auto& r : from_a) {
    json::Value changed = r;
    changed.set("note", json::Value("server's"));
    from_server(*a, changed);
  }
  EXPECT_EQ(rows(*a).size(), 8u);
  {
    auto locked = a->store().store_lock();
    EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_staff_drinks WHERE origin='local'").value(), 4);
  }

  // Once acknowledged, the server's copies replace them: each drink once, on both.
  acknowledge(*a);
  acknowledge(*b);
  for (Core* core : {a.get(), b.get()}) {
    for (const auto* list : {&from_a, &from_b}) {
      for (const auto& r : *list) from_server(*core, r);
    }
    const auto status = staff_pool_status(staff_env(*core)).value();
    EXPECT_EQ(std::tuple(status.day.used, status.day.remaining, status.day.over), std::tuple(8, 0, 5));
    auto locked = core->store().store_lock();
    EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_staff_drinks WHERE origin='server'").value(), 8);
  }
}

}  // namespace
}  // namespace velto::staff
