// velto_test_worker outbox_drain DB_FILE BASE_URL START_UNIX_NANOS: drains the outbox of the store file to
// the service at BASE_URL (127.0.0.1 only) as teller "U1", on a manual clock that starts at
// START_UNIX_NANOS and moves 15 s after every pass, until nothing is pending.
// Exit codes: 0 drained, 2 bad arguments, 3 the core did not open, 4 a pass failed.
// Tests kill it at random points to show that a drain cut short loses nothing and applies nothing
// twice.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/store/outbox_queries.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::outbox_drain_program {

int run(int argc, char** argv) {
  using namespace velto;
  if (argc != 4 || !std::string_view(argv[2]).starts_with("http://127.0.0.1:")) {
    std::fprintf(stderr, "usage: velto_test_worker outbox_drain DB_FILE http://127.0.0.1:PORT START_UNIX_NANOS\n");
    return 2;
  }
  testing::ManualClock clock(std::strtoll(argv[3], nullptr, 10));
  testing::ManualSleeper sleeper(clock);
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto core = core_new(VeltoConfig{argv[2], "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!core) {
    std::fprintf(stderr, "outbox_drain_worker: %s\n", core.error().display().c_str());
    return 3;
  }
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = true;
  (*core)->session().set(std::move(state));
  (*core)->net().set_token("tok");
  (*core)->scheduler().set_paused(true);
  for (;;) {
    if (auto r = velto::flush_outbox(**core); !r) {
      std::fprintf(stderr, "outbox_drain_worker: %s\n", r.error().display().c_str());
      return 4;
    }
    auto pending = store::outbox_pending_count((*core)->store());
    if (!pending) return 4;
    if (*pending == 0) return 0;
    clock.advance(std::chrono::seconds(15));
  }
}

}  // namespace velto::testing::outbox_drain_program
