// A pull cut short by a killed process, at any point of any page, ends as an uncut one once a new
// process pulls again: the mirror, the ledger, the tombstones and the feed position are the same.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "core/core_test_fixture.h"
#include "core/sync/pull_apply.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::sync::pull_kill_test {

constexpr std::string_view kBranch = "7d1f8a52-3b6e-4c0a-9e2d-1a2b3c4d5e6f";
constexpr std::string_view kLastPosition = "80";

std::string uuid(char kind, int n) {
  char out[37];
  std::snprintf(out, sizeof out, "%08x-0000-4000-8000-%012d", static_cast<unsigned>(kind), n);
  return out;
}

std::string customer(int n, int seq) {
  return R"({"id":")" + uuid('c', n) + R"(","seq":)" + std::to_string(seq) + R"(,"name":"guest )" + std::to_string(n) +
         R"("})";
}

std::string order(int n, int seq) {
  return R"({"id":")" + uuid('s', n) + R"(","idempotency_key":")" + uuid('o', n) + R"(","seq":)" + std::to_string(seq) +
         R"(,"branch_id":")" + std::string(kBranch) +
         R"(","till_id":"T1","status":"completed","total_amount":)" + std::to_string(100 * n) +
         R"(,"created_at":"2026-12-18T09:00:00Z","payment_legs":[{"method":"cash","amount":)" + std::to_string(100 * n) +
         "}]}";
}

std::string change(std::string_view type, const std::string& id, int seq, const std::string& data,
                   std::string_view op = "upsert") {
  return R"({"type":")" + std::string(type) + R"(","id":")" + id + R"(","seq":)" + std::to_string(seq) +
         R"(,"op":")" + std::string(op) + R"(","data":)" + data + "}";
}

std::string page(bool full, bool has_more, const std::string& rest) {
  return std::string(R"({"full":)") + (full ? "true" : "false") + R"(,"has_more":)" + (has_more ? "true" : "false") +
         R"(,"server_time":"2026-12-18T10:00:00Z",)" + rest + "}";
}

std::string cursor(int after) {
  return R"("snapshot_cursor":{"after_seq":)" + std::to_string(after) +
         R"(,"horizon":50,"started_at":"2026-12-18T10:00:00Z","window_from":"2026-12-01T00:00:00Z"})";
}

// The service: position 10 (the file's stale position) answers a resync, so the pull starts over
// with a three-page snapshot ending at position 60, then two incremental pages (upserts, ledger
// rows, deletions) to 80.
testing::ReplyHandler feed() {
  return [](const testing::Request& r) {
    const auto reply = [](std::string body) { return testing::Reply{200, {}, std::move(body)}; };
    // Every type a complete snapshot announces, so its last page sets the position.
    std::string types = R"("types":["customer")";
    for (std::string_view t : kCompleteSnapshotTypes) types += ",\"" + std::string(t) + "\"";
    types += "]";
    if (r.query.empty()) {
      if (r.body.find(R"("after_seq":2)") != std::string::npos) {
        return reply(page(true, false,
                          types + R"(,"next":60,"data":{"customer":[)" + customer(5, 5) + "," + customer(6, 6) +
                              R"(],"order":[)" + order(3, 33) + "]}"));
      }
      if (r.body.find(R"("after_seq":1)") != std::string::npos) {
        return reply(page(true, true,
                          types + R"(,"data":{"customer":[)" + customer(3, 3) + "," + customer(4, 4) +
                              R"(],"order":[)" + order(2, 32) + "]}," + cursor(2)));
      }
      return reply(page(true, true,
                        types + R"(,"data":{"customer":[)" + customer(1, 1) + "," + customer(2, 2) +
                            R"(],"order":[)" + order(1, 31) + "]}," + cursor(1)));
    }
    if (r.query == "since=60") {
      return reply(page(false, true,
                        R"("next":70,"changes":[)" + change("customer", uuid('c', 7), 61, customer(7, 61)) + "," +
                            change("customer", uuid('c', 2), 62, customer(2, 62)) + "," +
                            change("order", uuid('o', 4), 63, order(4, 63)) + "," +
                            change("customer", uuid('c', 1), 64, "{}", "delete") + "]"));
    }
    if (r.query == "since=10") return reply(page(false, false, R"("next":10,"resync_required":true)"));
    if (r.query == "since=70") {
      return reply(page(false, false,
                        R"("next":80,"changes":[)" + change("customer", uuid('c', 3), 71, "{}", "delete") + "," +
                            change("order", uuid('o', 5), 72, order(5, 72)) + "," +
                            change("customer", uuid('c', 8), 73, customer(8, 73)) + "]"));
    }
    return reply(page(false, false, R"("next":80,"changes":[])"));
  };
}

pid_t start_worker(const std::string& db, const std::string& url) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(VELTO_TEST_WORKER, VELTO_TEST_WORKER, "pull", db.c_str(), url.c_str(), std::string(kBranch).c_str(),
            std::string(kLastPosition).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// A store file whose feed position is a stale 10.
void make_store(const std::string& db) {
  std::filesystem::remove(db);
  std::filesystem::remove(db + "-wal");
  std::filesystem::remove(db + "-shm");
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
  core->store().kv_set("sync:next:" + std::string(kBranch), "10").value();
}

// Waits for the worker; its exit code, or -1 when a signal ended it.
int wait_worker(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -2;
  return WIFSIGNALED(status) ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// What the pull leaves, as text: the mirror, the ledger's orders, the tombstones, the position.
std::string pulled_state(const std::string& db) {
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.db_path = db}).value();
  auto locked = core->store().store_lock();
  std::string out;
  for (const char* sql :
       {"SELECT quote(type)||'|'||quote(id)||'|'||quote(branch_id)||'|'||seq||'|'||quote(data)||'|'||quote(peer_seq)"
        " FROM sync_rows ORDER BY type, id",
        "SELECT quote(okey)||'|'||quote(server_id)||'|'||quote(srv_seq)||'|'||quote(origin)||'|'||quote(status)||'|'||"
        "quote(raw) FROM ledger_orders ORDER BY okey",
        "SELECT quote(branch_id)||'|'||quote(type)||'|'||quote(id)||'|'||seq||'|'||quote(peer) FROM sync_tombstones"
        " ORDER BY type, id",
        "SELECT k||'='||v FROM kv WHERE k LIKE 'sync:next:%' OR k LIKE 'sync:types:%' ORDER BY k"}) {
    const std::vector<std::string> lines = locked.conn().query_all<std::string>(sql).value();
    for (const std::string& line : lines) out += line + "\n";
    out += "--\n";
  }
  return out;
}

TEST(PullKill, AProcessKilledAtRandomPointsMidPullEndsAsAnUncutPullOncePulledAgain) {
  velto::testing::TempDir dir;
  velto::testing::FakeCloud cloud;

  // The uncut run, on a file of its own.
  const std::string uncut_db = dir.file("uncut.db");
  make_store(uncut_db);
  cloud.script("POST", "/sync/pull", feed());
  ASSERT_EQ(wait_worker(start_worker(uncut_db, cloud.base_url())), 0);
  const std::string uncut = pulled_state(uncut_db);
  ASSERT_NE(uncut.find(uuid('o', 5)), std::string::npos) << uncut;
  ASSERT_EQ(uncut.find(R"("name":"guest 1")"), std::string::npos) << uncut;

  // Each round the child is killed a random while after the service answers its k-th request:
  // anywhere in reading the page, applying it, committing it or asking for the next.
  const std::string db = dir.file("cut.db");
  make_store(db);
  auto served = feed();
  std::mt19937_64 random(7);
  std::mutex mutex;
  std::atomic<pid_t> child = 0;
  int asked_this_round = 0, kill_at = 0, delay_us = 0;
  std::vector<std::thread> killers;
  // Appended after the uncut run's step: that one answers the first request once more, this one the rest.
  cloud.script("POST", "/sync/pull", [&](const testing::Request& r) {
    testing::Reply reply = served(r);
    std::lock_guard lock(mutex);
    if (++asked_this_round == kill_at) {
      killers.emplace_back([pid = child.load(), us = delay_us] {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        ::kill(pid, SIGKILL);
      });
    }
    return reply;
  });

  int kills = 0;
  for (int round = 0; round < 40; ++round) {
    {
      std::lock_guard lock(mutex);
      asked_this_round = 0;
      kill_at = 1 + static_cast<int>(random() % 7);
      delay_us = static_cast<int>(random() % 3000);
    }
    child = start_worker(db, cloud.base_url());
    const int code = wait_worker(child.load());
    {
      std::lock_guard lock(mutex);
      kill_at = 0;  // a late killer of this round may still fire at the dead pid: it was reaped
      for (auto& t : killers) t.join();
      killers.clear();
    }
    if (code == -1) {
      ++kills;
      continue;
    }
    ASSERT_EQ(code, 0) << "the child failed";
    // Done before this round's kill: start over on a fresh file, so every round cuts a pull.
    make_store(db);
  }
  EXPECT_GE(kills, 20);

  child = start_worker(db, cloud.base_url());
  ASSERT_EQ(wait_worker(child.load()), 0);
  EXPECT_EQ(pulled_state(db), uncut);
}

}  // namespace velto::sync::pull_kill_test
