// A sale whose process dies after its commit, before its event publisher drains or while the
// service holds its replay, reaches the service once when another core drains, and nothing is lost.
// The sale is taken by a child program (testing/programs/publish_worker.cpp): a child forked
// beside the fake service's threads could not run a core.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "core/core_test_fixture.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/outbox_queries.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"
#include "testing/temp_dir.h"

namespace velto::sync::event_publisher_kill_test {

using velto::testing::ReplayStandIn;

constexpr std::string_view kTeller = "90000000-0000-4000-8000-000000000053";
constexpr std::string_view kBranch = "b0000000-0000-4000-8000-000000000053";

// The worker with its standard output and input on pipes of ours.
struct Worker {
  pid_t pid = -1;
  int out = -1;  // its standard output
  int in = -1;   // its standard input: it waits for this to close in "commit" mode

  Worker(const std::string& db, const std::string& url, const char* mode) {
    int out_pipe[2];
    int in_pipe[2];
    EXPECT_EQ(::pipe(out_pipe), 0);
    EXPECT_EQ(::pipe(in_pipe), 0);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out_pipe[1], STDOUT_FILENO);
      ::dup2(in_pipe[0], STDIN_FILENO);
      for (int fd : {out_pipe[0], out_pipe[1], in_pipe[0], in_pipe[1]}) ::close(fd);
      ::execl(VELTO_TEST_WORKER, VELTO_TEST_WORKER, "publish", db.c_str(), url.c_str(), mode, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(in_pipe[0]);
    out = out_pipe[0];
    in = in_pipe[1];
  }
  ~Worker() {
    ::close(out);
    ::close(in);
  }
  // The line it wrote, without its end; empty when it closed its output first.
  std::string line() const {
    std::string text;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  // Waits for it to end; true when a SIGKILL ended it.
  bool killed() const {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

struct Outcome {
  std::vector<std::tuple<std::string, std::string>> items;  // (id, status) of every queued item
  std::int64_t sales = 0;
};

// A new core on the store drains until nothing is pending, signed in as the worker's teller.
Outcome drain_after(const std::string& db, const std::string& url) {
  velto::testing::ManualClock clock{DateTime::parse_rfc3339("2025-01-14T10:00:00Z").value()};
  velto::testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.db_path = db, .base_url = url}).value();
  session::SessionState state;
  state.snapshot.user_id = std::string(kTeller);
  state.snapshot.branch_id = std::string(kBranch);
  state.snapshot.online = true;
  test::sign_in(*core, state);
  core->net().set_token("tok");
  core->scheduler().set_paused(true);
  for (int pass = 0; pass < 20 && store::outbox_pending_count(core->store()).value() > 0; ++pass) {
    EXPECT_TRUE(velto::flush_outbox(*core));
    clock.advance(std::chrono::seconds(15));
  }
  Outcome outcome;
  {
    auto locked = core->store().store_lock();
    outcome.items =
        locked.conn().query_all<std::string, std::string>("SELECT id, status FROM outbox ORDER BY seq").value();
    outcome.sales = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM ledger_orders").value();
  }
  test::release_core(core);
  return outcome;
}

TEST(EventPublisherKill, ASaleKilledAfterItsCommitBeforeItsPublisherDrainsIsSentOnceByTheNextCore) {
  velto::testing::TempDir dir;
  const std::string db = dir.file("till.db");
  velto::testing::FakeCloud cloud;
  auto standin = std::make_shared<ReplayStandIn>();
  standin->install(cloud);

  Worker worker(db, cloud.base_url(), "commit");
  const std::string id = worker.line();
  ASSERT_FALSE(id.empty());
  ::kill(worker.pid, SIGKILL);
  ASSERT_TRUE(worker.killed());
  EXPECT_TRUE(standin->applied().empty());  // its publisher never ran

  const Outcome outcome = drain_after(db, cloud.base_url());
  ASSERT_EQ(outcome.items.size(), 1u);
  EXPECT_EQ(std::get<0>(outcome.items[0]), id);
  EXPECT_EQ(std::get<1>(outcome.items[0]), "acked");
  EXPECT_EQ(outcome.sales, 1);
  EXPECT_EQ(standin->applied(), std::vector<std::string>{id});
}

TEST(EventPublisherKill, ASaleKilledWhileTheServiceHoldsItsReplayIsAppliedOnceAndKept) {
  // Killed as the request arrives (the service applies it afterwards) and once it is applied,
  // its answer not yet sent: either way the next core's resend is answered as the first.
  for (const ReplayStandIn::Stage stage : {ReplayStandIn::Stage::arrived, ReplayStandIn::Stage::applied}) {
    SCOPED_TRACE(static_cast<int>(stage));
    velto::testing::TempDir dir;
    const std::string db = dir.file("till.db");
    velto::testing::FakeCloud cloud;
    auto standin = std::make_shared<ReplayStandIn>();
    standin->install(cloud);
    std::atomic<pid_t> child = 0;
    std::atomic<int> kills = 0;
    standin->set_hook([&](ReplayStandIn::Stage at, const std::string&) {
      if (at != stage || kills.load() > 0) return;
      ++kills;
      ::kill(child.load(), SIGKILL);
    });

    {
      Worker worker(db, cloud.base_url(), "charge");
      child = worker.pid;
      ASSERT_TRUE(worker.killed());
    }
    ASSERT_EQ(kills.load(), 1);
    standin->set_hook({});

    const Outcome outcome = drain_after(db, cloud.base_url());
    ASSERT_EQ(outcome.items.size(), 1u);
    EXPECT_EQ(std::get<1>(outcome.items[0]), "acked");
    EXPECT_EQ(outcome.sales, 1);
    EXPECT_EQ(standin->applied(), std::vector<std::string>{std::get<0>(outcome.items[0])});
    EXPECT_EQ(cloud.requests().size(), 2u);  // the cut-off replay and the one resend
  }
}

}  // namespace velto::sync::event_publisher_kill_test
