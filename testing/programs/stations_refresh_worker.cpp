// velto_test_worker stations_refresh DB_FILE BASE_URL: refreshes the kitchen stations cache of the store file
// from the service at BASE_URL (127.0.0.1 only) again and again, 200 times.
// Exit codes: 0 done, 2 bad arguments, 3 the core did not open, 4 a refresh failed.
// Tests kill it at random points to show that a refresh cut short leaves the old list or the new.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/sync/kitchen_stations_refresh.h"
#include "core/sync/scheduler.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::stations_refresh_program {

int run(int argc, char** argv) {
  using namespace velto;
  if (argc != 3 || !std::string_view(argv[2]).starts_with("http://127.0.0.1:")) {
    std::fprintf(stderr, "usage: velto_test_worker stations_refresh DB_FILE http://127.0.0.1:PORT\n");
    return 2;
  }
  testing::ManualClock clock;
  testing::ManualSleeper sleeper(clock);
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto core = core_new(VeltoConfig{argv[2], "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!core) {
    std::fprintf(stderr, "stations_refresh_worker: %s\n", core.error().display().c_str());
    return 3;
  }
  (*core)->net().set_token("tok");
  (*core)->scheduler().set_paused(true);
  for (int i = 0; i < 200; ++i) {
    if (auto r = sync::refresh_kitchen_stations_cache((*core)->store(), (*core)->net(),
                                                      "11111111-1111-4111-8111-111111111111");
        !r) {
      std::fprintf(stderr, "stations_refresh_worker: %s\n", r.error().display().c_str());
      return 4;
    }
  }
  return 0;
}

}  // namespace velto::testing::stations_refresh_program
