// Two terminals of one branch, each on its own store file, recording staff drinks at once and
// then learning of each other's through the peers and the cloud service (a stand-in on
// 127.0.0.1 that keeps every drink replayed to it and hands them back on the pull).
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/ledger/staff_drink.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_drink_rows.h"
#include "core/staff/staff_pool.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/pull_driver.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/staff_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::staff {
namespace {

constexpr std::string_view kTwoBranch = "6a0e4b1c-2d3f-4a5b-8c6d-7e8f9a0b1c2d";

// The service's side: the drinks it was sent, by id, and whether it loses its answers.
class DrinkService {
 public:
  explicit DrinkService(testing::FakeCloud& cloud) {
    cloud.script("POST", "/sync/replay", [this](const testing::Request& r) {
      json::Value body = json::parse(r.body).value();
      json::Value row = *body.find("request");
      row.set("business_date", json::Value("2026-12-18"));
      row.set("overspent_on_replay", json::Value(true));  // the service's own judgement
      std::lock_guard held(mutex_);
      sent_.push_back(*row.find("recorded_at")->as_string());
      drinks_[*row.find("id")->as_string()] = std::move(row);
      return lose_answers_ ? testing::Reply{.status = 503} : testing::Reply{.body = "{}"};
    });
    cloud.script("POST", "/sync/pull", [this](const testing::Request&) {
      std::lock_guard held(mutex_);
      std::string changes;
      std::int64_t& seq = seq_;  // rises across pulls: a copy sent again is newer
      for (const auto& [id, row] : drinks_) {
        if (!changes.empty()) changes += ',';
        changes += R"({"type":"staff_drink","id":")" + id + R"(","seq":)" + std::to_string(++seq) +
                   R"(,"op":"upsert","data":)" + json::to_string(row) + "}";
      }
      for (const std::string& id : removed_) {
        changes += R"(,{"type":"staff_drink","id":")" + id + R"(","seq":)" + std::to_string(++seq) +
                   R"(,"op":"delete","data":null})";
      }
      removed_.clear();
      return testing::Reply{.body = R"({"full":false,"has_more":false,"server_time":"t","next":)" +
                                    std::to_string(++seq) + R"(,"changes":[)" + changes + "]}"};
    });
  }

  void lose_answers(bool lose) {
    std::lock_guard held(mutex_);
    lose_answers_ = lose;
  }
  // The next pull also sends the removal of `id` (after the upserts).
  void remove_next_pull(std::string id) {
    std::lock_guard held(mutex_);
    removed_.push_back(std::move(id));
  }
  std::vector<std::string> sent_times() {
    std::lock_guard held(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, json::Value> drinks_;
  std::vector<std::string> removed_;
  std::vector<std::string> sent_;
  std::int64_t seq_ = 1;
  bool lose_answers_ = false;
};

class TwoTerminalsTest : public ::testing::Test {
 protected:
  testing::ManualClock clock{*DateTime::parse_rfc3339("2026-12-18T10:00:00Z")};
  testing::ManualSleeper sleeper{clock};
  testing::TempDir dir;
  testing::FakeCloud cloud;
  DrinkService service{cloud};
  std::shared_ptr<Core> a = open("a.db");
  std::shared_ptr<Core> b = open("b.db");

  ~TwoTerminalsTest() override {
    velto::test::release_core(a);
    velto::test::release_core(b);
  }

  std::shared_ptr<Core> open(const char* file) {
    auto core =
        velto::test::make_test_core(clock, sleeper, {.db_path = dir.file(file), .base_url = cloud.base_url()}).value();
    session::SessionState state;
    state.snapshot.user_id = "aaaaaaaa-0000-4000-8000-000000000001";
    state.snapshot.branch_id = std::string(kTwoBranch);
    state.snapshot.online = true;
    state.authz = session::AuthzGrants{.capabilities = {"orders.staff_drink.record"}};
    velto::test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);  // the test runs every drain and pull itself
    EXPECT_TRUE(core->store().kv_set("cache:staff_pool_settings",
                                     R"({"enabled":true,"daily_allowance":3,"eligible_item_ids":["latte"]})"));
    EXPECT_TRUE(core->store().kv_set("sync:next:" + std::string(kTwoBranch), "1"));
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
  static std::int64_t count(Core& core, const std::string& sql) {
    auto locked = core.store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  static void write(Core& core, const json::Value& row, std::string_view origin) {
    auto locked = core.store().store_lock();
    ASSERT_TRUE(ledger::upsert_staff_drink_row({locked.conn(), locked.clock()}, row, origin));
  }
  static void drain(Core& core) { ASSERT_TRUE(velto::flush_outbox(core)); }
  static void pull(Core& core) {
    sync::PullContext cx{.store = core.store(),
                         .net = core.net(),
                         .board = core.sync_status(),
                         .branch_id = std::string(kTwoBranch),
                         .lan_device_id = core.lan_device_id()};
    auto pulled = sync::pull_sync(cx, false);
    ASSERT_TRUE(pulled) << pulled.error().display();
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

  // The peers bring each other's rows.
  for (const auto& r : from_b) write(*a, r, "peer");
  for (const auto& r : from_a) write(*b, r, "peer");

  // a's drinks reach the service but the answers are lost: still queued on a, so the service's
  // copies and a removal of one of them leave a's local rows as they are.
  service.lose_answers(true);
  drain(*a);
  service.remove_next_pull(*from_a[0].find("id")->as_string());
  pull(*a);
  EXPECT_EQ(rows(*a).size(), 8u);
  EXPECT_EQ(count(*a, "SELECT COUNT(*) FROM ledger_staff_drinks WHERE origin='local' AND "
                      "json_extract(raw,'$.overspent_on_replay')=0"),
            4);

  // b's clock was 2 s fast by the server's: its drinks go 2 s earlier, the offset as written.
  b->clock_skew()->store(-2);
  service.lose_answers(false);
  clock.advance(std::chrono::minutes(10));  // past a's retry wait
  drain(*a);
  drain(*b);
  for (Core* core : {a.get(), b.get()}) {
    EXPECT_EQ(count(*core, "SELECT COUNT(*) FROM outbox WHERE status<>'acked'"), 0);
  }
  std::map<std::string, int> times;
  for (const std::string& t : service.sent_times()) ++times[t];
  EXPECT_EQ(times, (std::map<std::string, int>{{"2026-12-18T09:59:58+00:00", 4}, {"2026-12-18T10:00:00+00:00", 8}}));

  // Once acknowledged, the service's copies replace them: each drink once, on both.
  for (Core* core : {a.get(), b.get()}) {
    pull(*core);
    const auto status = staff_pool_status(staff_env(*core)).value();
    EXPECT_EQ(std::tuple(status.day.used, status.day.remaining, status.day.over), std::tuple(8, 0, 5));
    EXPECT_EQ(count(*core, "SELECT COUNT(*) FROM ledger_staff_drinks WHERE origin='server' AND "
                           "json_extract(raw,'$.overspent_on_replay')=1"),
              8);
  }
}

}  // namespace
}  // namespace velto::staff
