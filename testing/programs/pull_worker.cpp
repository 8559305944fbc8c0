// velto_test_worker pull DB_FILE BASE_URL BRANCH_ID LAST_POSITION: pulls the branch's rows from the service at
// BASE_URL (127.0.0.1 only) into the store file, one pull after another (at most 10), until the
// stored feed position is LAST_POSITION. The clock stands still, so every run writes the same times.
// Exit codes: 0 pulled, 2 bad arguments, 3 the core did not open, 4 a pull failed or never got there.
// Tests kill it at random points to show that a pull cut short ends as an uncut one once pulled
// again.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::pull_program {

int run(int argc, char** argv) {
  using namespace velto;
  if (argc != 5 || !std::string_view(argv[2]).starts_with("http://127.0.0.1:")) {
    std::fprintf(stderr, "usage: velto_test_worker pull DB_FILE http://127.0.0.1:PORT BRANCH_ID LAST_POSITION\n");
    return 2;
  }
  const std::string branch = argv[3];
  const std::string last = argv[4];
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto core = core_new(VeltoConfig{argv[2], "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!core) {
    std::fprintf(stderr, "pull_worker: %s\n", core.error().display().c_str());
    return 3;
  }
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.branch_id = branch;
  state.snapshot.online = true;
  (*core)->session().set(std::move(state));
  (*core)->net().set_token("tok");
  (*core)->scheduler().set_paused(true);
  for (int i = 0; i < 10; ++i) {
    sync::PullContext cx = pull_context(**core);
    if (auto r = sync::pull_sync(cx, false); !r) {
      std::fprintf(stderr, "pull_worker: %s\n", r.error().display().c_str());
      return 4;
    }
    auto at = (*core)->store().kv_get("sync:next:" + branch);
    if (!at) return 4;
    if (*at == last) return 0;
  }
  std::fprintf(stderr, "pull_worker: the position never reached %s\n", last.c_str());
  return 4;
}

}  // namespace velto::testing::pull_program
