/*
 * Runs the stations refresh against a fake cloud service and checks the cached text and the
 * published view names afterwards. The fixture ties a core to that service and listens for changes
 * from the start, so each test sees what its own refresh did. The list reader is also tested
 * alone, on parsed JSON. The last test refreshes in a child process, kills it at varying moments
 * and reopens its database to check that the cached list is whole.
 */
#include "core/sync/kitchen_stations_refresh.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "core/core_test_fixture.h"
#include "core/tables/kitchen_stations.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::sync::kitchen_stations_refresh_test {
namespace {

using velto::testing::Reply;

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

// One station as the service sends it, with `printer` the three printer members (or fewer).
std::string station(int n, std::string_view printer) {
  // The id's last group is padded to twelve digits: n = 7 gives eleven zeros and "7". The
  // `printer` text must be empty or end in a comma, because "sort_order" follows it directly.
  return R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2025-01-02T03:04:05Z",)"
         R"("id":"5a000000-0000-4000-8000-)" + std::string(12 - std::to_string(n).size(), '0') + std::to_string(n) +
         R"(","is_active":true,"is_default":false,"name":"Grill","name_translations":{"ar":"شواية"},)"
         R"("org_id":"99999999-9999-4999-8999-999999999999",)" + std::string(printer) +
         R"("sort_order":1,"updated_at":"2025-01-02T03:04:05Z"})";
}

class StationsRefreshTest : public ::testing::Test {
 protected:
  velto::testing::FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  // Members are built in the order they are declared, so the cloud, whose address goes into the
  // core, and the clock and sleeper have to stand above it.
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  // The destructor's body runs before any member is destroyed, so the core is released while the
  // cloud, clock and sleeper still exist.
  ~StationsRefreshTest() { velto::test::release_core(core); }
  store::ChangeReceiver changes = core->store().store_subscribe_changes();

  Result<void> refresh(std::chrono::milliseconds limit = net::kServerCallLimit) {
    return refresh_kitchen_stations_cache(core->store(), core->net(), std::string(kBranch), limit);
  }
  std::optional<std::string> cached() { return core->store().kv_get(tables::kKitchenStationsCache).value(); }
  // Takes every waiting message without blocking and joins their names into one list. The receiver
  // is empty afterwards, so the next call reports only what was published since.
  std::vector<std::string> published() {
    std::vector<std::string> names;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      names.insert(names.end(), r.message.begin(), r.message.end());
    return names;
  }
};

TEST_F(StationsRefreshTest, TheRepliedListIsCachedAsReceivedAndSyncPublished) {
  cloud.script("GET", "/kitchen/stations", Reply{.body = "[]"});
  ASSERT_TRUE(refresh());
  EXPECT_EQ(cached(), "[]");
  // The whole list is compared, so a second "sync" or any other view would fail here too.
  EXPECT_EQ(published(), std::vector<std::string>{"sync"});
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].query, "branch_id=" + std::string(kBranch));

  // A null brand stays null; a brand the service left out stays out.
  const std::string null_brand = station(1, R"("printer_brand":null,"printer_ip":"10.0.0.9","printer_port":9100,)");
  const std::string no_brand = station(2, "");
  cloud.set_reply("GET", "/kitchen/stations", Reply{.body = "[" + null_brand + "," + no_brand + "]"});
  ASSERT_TRUE(refresh());
  EXPECT_EQ(cached(), "[" + null_brand + "," + no_brand + "]");
  EXPECT_EQ(published(), std::vector<std::string>{"sync"});
  auto read = tables::cached_kitchen_stations(core->store());
  ASSERT_TRUE(read) << read.error().display();
  ASSERT_EQ(read->value().size(), 2u);
  EXPECT_TRUE(read->value()[0].printer_brand.is_null());
  EXPECT_TRUE(read->value()[1].printer_brand.is_absent());
}

TEST_F(StationsRefreshTest, AFailedRefreshLeavesTheOldListAndPublishesNothing) {
  const std::string old = "[" + station(1, R"("printer_brand":"epson",)") + "]";
  // Seeded before the receiver is drained below, so a notice of this write is not blamed on the
  // first case.
  ASSERT_TRUE(core->store().kv_set(tables::kKitchenStationsCache, old));
  struct Case {
    std::string name;
    Reply reply;
    std::string error;  // a part of the error's text
  };
  // The first reply is held for 3000 ms against the 200 ms limit passed below. An empty `error` is
  // found at position 0 of any text, so those cases check only that the refresh fails.
  const Case cases[] = {
      {"past the bound", Reply{.body = "[]", .delay = std::chrono::milliseconds(3000)}, "did not answer in time"},
      {"a cut body", Reply{.body = "[" + station(3, "") + "]", .cut_body = true}, ""},
      {"a server error", Reply{.status = 503, .body = R"({"error":"down"})"}, ""},
      {"an unknown brand", Reply{.body = "[" + station(4, R"("printer_brand":"zebra",)") + "]"}, "unknown variant"},
      {"no sort order", Reply{.body = R"([{"branch_id":"11111111-1111-4111-8111-111111111111",)"
                                      R"("created_at":"2025-01-02T03:04:05Z","id":"5a000000-0000-4000-8000-000000000005",)"
                                      R"("is_active":true,"is_default":false,"name":"Bar","name_translations":null,)"
                                      R"("org_id":"99999999-9999-4999-8999-999999999999",)"
                                      R"("updated_at":"2025-01-02T03:04:05Z"}])"},
       "sort_order"},
  };
  (void)published();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.set_reply("GET", "/kitchen/stations", c.reply);
    auto r = refresh(std::chrono::milliseconds(200));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << r.error().display();
    EXPECT_EQ(cached(), old);
    EXPECT_TRUE(published().empty());
  }
}

TEST(StationsCacheTest, TheListReaderTakesAMissingTranslationAsNullAndRefusesABadElement) {
  auto lean = tables::read_kitchen_station_list(json::parse("[" + station(1, "") + "]").value());
  ASSERT_TRUE(lean) << lean.error().display();
  std::string without = station(2, "");
  // Cuts from the member's name through its trailing comma, so the rest is still valid JSON. The
  // length is counted in bytes, which covers the Arabic text.
  without.erase(without.find(R"("name_translations")"), std::string_view(R"("name_translations":{"ar":"شواية"},)").size());
  auto read = tables::read_kitchen_station_list(json::parse("[" + without + "]").value());
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_TRUE(read->at(0).name_translations.is_null());
  EXPECT_FALSE(tables::read_kitchen_station_list(json::parse(R"({"stations":[]})").value()));
  // One bad element refuses the whole list, the good station before it included.
  EXPECT_FALSE(tables::read_kitchen_station_list(json::parse("[" + station(1, "") + ",7]").value()));
}

pid_t start_worker(const std::string& db, const std::string& url) {
  // The child of a process with threads has only the calling thread, so it goes straight to exec.
  // If that fails, _exit ends it with 127 without running the test program's exit handlers.
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(VELTO_TEST_WORKER, VELTO_TEST_WORKER, "stations_refresh", db.c_str(), url.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

TEST(StationsRefreshKill, ARefreshKilledMidWriteLeavesTheOldListOrTheNew) {
  velto::testing::TempDir dir;
  const std::string db = dir.file("till.db");
  velto::testing::FakeCloud cloud;
  // Two long lists in turn, so a kill lands inside a write often.
  std::string lists[2];
  // The two lists hold the same 1500 ids and differ only in the brand, so a mixture of both would
  // equal neither.
  for (int which = 0; which < 2; ++which) {
    lists[which] = "[";
    for (int n = 0; n < 1500; ++n) {
      if (n > 0) lists[which] += ",";
      lists[which] += station(n, which == 0 ? R"("printer_brand":"star",)" : R"("printer_brand":"epson",)");
    }
    lists[which] += "]";
  }
  const std::string old = "[]";
  {
    // The core lives in this block only, so it is let go here before a worker opens the same
    // database.
    velto::testing::ManualClock clock;
    velto::testing::ManualSleeper sleeper{clock};
    auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
    ASSERT_TRUE(core->store().kv_set(tables::kKitchenStationsCache, old));
  }

  // A fixed seed repeats the same kill points and delays on every run, though the timing of the
  // processes still varies.
  std::mt19937_64 random(7);
  // Guards the kill point, the delay and the list of killer threads, which the request handler and
  // the loop below both use.
  std::mutex mutex;
  std::atomic<pid_t> child = 0;
  std::atomic<int> served = 0;
  int kill_at = 0;
  int delay_us = 0;
  std::vector<std::thread> killers;
  cloud.script("GET", "/kitchen/stations", [&](const velto::testing::Request&) {
    const int n = served++;
    std::lock_guard lock(mutex);
    // `n` counts from 0 and `kill_at` from 1: a kill point of 2 fires on the second request, when
    // n is 1. A kill point of 0 matches no request.
    if (n + 1 == kill_at) {
      // The kill runs on its own thread so that the reply can go out while it sleeps. The pid and
      // delay are copied, so it keeps this round's values.
      killers.emplace_back([pid = child.load(), us = delay_us] {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        ::kill(pid, SIGKILL);
      });
    }
    // The lists alternate within a round, so successive requests are answered with different text.
    return Reply{.body = lists[n % 2]};
  });

  int kills = 0;
  for (int round = 0; round < 30; ++round) {
    {
      std::lock_guard lock(mutex);
      served = 0;
      // Picks request 1, 2 or 3, and below it a delay of 0 to 19999 microseconds.
      kill_at = 1 + static_cast<int>(random() % 3);
      delay_us = static_cast<int>(random() % 20000);
    }
    child = start_worker(db, cloud.base_url());
    int status = 0;
    ASSERT_EQ(::waitpid(child.load(), &status, 0), child.load());
    {
      std::lock_guard lock(mutex);
      kill_at = 0;
      // Joined in each round, so no killer is left to fire during a later one. Holding the lock is
      // no deadlock, as a killer does not take it.
      for (auto& t : killers) t.join();
      killers.clear();
    }
    if (WIFSIGNALED(status)) ++kills;
    velto::testing::ManualClock clock;
    velto::testing::ManualSleeper sleeper{clock};
    auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
    const std::optional<std::string> now = core->store().kv_get(tables::kKitchenStationsCache).value();
    // The database carries over between rounds, so the list may also stem from an earlier round,
    // or still be the first "[]".
    ASSERT_TRUE(now == old || now == lists[0] || now == lists[1]) << "round " << round << ": a part of a list";
  }
  // A worker that ends by itself is not counted, so the test cannot pass when hardly any refresh
  // was interrupted.
  EXPECT_GE(kills, 25);
}

}  // namespace
}  // namespace velto::sync::kitchen_stations_refresh_test
