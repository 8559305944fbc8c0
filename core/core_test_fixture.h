// The core set-up the tests share: a core on the manual clock and sleeper, and sign-in helpers.
//
// make_test_core builds a core with a store in memory unless a path is given, and sees only the
// environment the options give (no crash reporting unless `dsn` is set), so no test depends on
// the process environment. CoreFixture holds one such core; a test that needs other options
// makes its own with make_test_core.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/core.h"
#include "core/session/session.h"
#include "testing/manual_clock.h"

namespace velto::test {

struct TestCoreOptions {
  std::string db_path;  // empty: a store in memory
  std::string locale = "en";
  std::optional<std::string> app_version;
  std::optional<std::string> dsn;  // VELTO_SENTRY_DSN as the core sees it
  std::string environment = "prod";
  std::string base_url = "https://api.example.test";
  net::NetOptions net;
};

inline obs::EnvLookup env_with_dsn(std::optional<std::string> dsn) {
  return [dsn = std::move(dsn)](std::string_view name) -> std::optional<std::string> {
    if (name == "VELTO_SENTRY_DSN") return dsn;
    return std::nullopt;
  };
}

inline Result<std::shared_ptr<Core>> make_test_core(const testing::ManualClock& clock, testing::ManualSleeper& sleeper,
                                                    TestCoreOptions options = {}) {
  return core_new(VeltoConfig{std::move(options.base_url), std::move(options.environment), std::move(options.db_path),
                              std::move(options.locale), std::move(options.app_version)},
                  CoreEnv{&clock, &sleeper, env_with_dsn(std::move(options.dsn)), std::move(options.net)});
}

// Signs `core` in with `state` (replacing any session), or out.
inline void sign_in(Core& core, session::SessionState state = {}) { core.session().set(std::move(state)); }
inline void sign_out(Core& core) { core.session().set(std::nullopt); }

// Ends `core` once the caller holds its last reference. A background run may still hold the core
// for a moment after the test has seen its effect (a kick finishing its pull); ending it there
// would run the core's shutdown on that thread after the test's clock and sleeper are gone.
// So the core's own threads are stopped and joined first, here, while the test still holds the
// core: a look at the count alone would race a thread that wakes (a kick the test's clock let go)
// and takes the core from its weak reference just after the look, and would then end the core,
// a whole drain later, on the freed clock. A thread stopped in the middle of its run still spawns
// (a kick asks for the next): those are stopped in their turn.
// A core still held elsewhere a minute on is a test that never lets it go: that stops the run
// there, with its name, instead of letting the core end later on freed clocks.
inline void release_core(std::shared_ptr<Core>& core) {
  if (core) {
    while (core->tasks().size() > 0) core->tasks().stop_all();
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (core && core.use_count() > 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (core && core.use_count() > 1) {
    std::fprintf(stderr, "release_core: the core is still held elsewhere a minute after its test\n");
    std::abort();
  }
  core.reset();
}

class CoreFixture : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = make_test_core(clock, sleeper).value();
  ~CoreFixture() { release_core(core); }
};

}  // namespace velto::test
