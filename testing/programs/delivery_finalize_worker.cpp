// velto_test_worker delivery_finalize DB_FILE BASE_URL ORDER_ID METHOD_ID: finalises one delivery order of
// branch "B1" on the store file against the service at BASE_URL (127.0.0.1 only), once.
// Exit codes: 0 finalised, 2 bad arguments, 3 the core did not open, 4 the finalise failed.
// Tests kill it while the service holds its reply, to show that the terminal then holds no sale
// of its own and leaves the order's row as it was.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/delivery/delivery_calls.h"
#include "core/sync/scheduler.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::delivery_finalize_program {

int run(int argc, char** argv) {
  using namespace velto;
  if (argc != 5 || !std::string_view(argv[2]).starts_with("http://127.0.0.1:")) {
    std::fprintf(stderr, "usage: velto_test_worker delivery_finalize DB_FILE http://127.0.0.1:PORT ORDER_ID METHOD_ID\n");
    return 2;
  }
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto core = core_new(VeltoConfig{argv[2], "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!core) {
    std::fprintf(stderr, "delivery_finalize_worker: %s\n", core.error().display().c_str());
    return 3;
  }
  (*core)->net().set_token("tok");
  (*core)->scheduler().set_paused(true);
  const delivery::DeliveryCallContext context{(*core)->store(), (*core)->net(), std::string("B1"), "en", sleeper};
  if (auto r = delivery::post_delivery_finalize(context, argv[3], argv[4]); !r) {
    std::fprintf(stderr, "delivery_finalize_worker: %s\n", r.error().display().c_str());
    return 4;
  }
  return 0;
}

}  // namespace velto::testing::delivery_finalize_program
