// Offline sign-in by PIN alone: every active person's Argon2id hash is checked (so that a shared
// PIN is refused), so the cost is one hash per person. The offline sign-in (the bundle read, the
// throttle entries, the session built, installed and stored, the teller-row refresh) beside as
// many bare crypto::argon2_verify calls on the same hashes, for 1 and 30 people, at the service's
// costs (Argon2id, m = 19 MiB, t = 2, p = 1).
#include <benchmark/benchmark.h>

#include <argon2.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/crypto.h"
#include "core/core.h"
#include "core/session/offline_pin.h"
#include "core/wiring/sign_in_wiring.h"
#include "testing/manual_clock.h"

namespace {

using namespace velto;

std::string phc(const std::string& pin, int n) {
  const std::string salt = "bench-salt-" + std::to_string(n);
  std::vector<char> encoded(256);
  if (argon2id_hash_encoded(2, 19 * 1024, 1, pin.data(), pin.size(), salt.data(), salt.size(), 32, encoded.data(),
                            encoded.size()) != ARGON2_OK) {
    std::abort();
  }
  return encoded.data();
}

struct Staff {
  std::vector<std::string> hashes;
  std::string bundle;
};

const Staff& staff_of(int n) {
  static std::map<int, Staff> made;
  auto [it, fresh] = made.try_emplace(n);
  if (!fresh) return it->second;
  std::string tellers;
  for (int i = 0; i < n; ++i) {
    char id[37];
    std::snprintf(id, sizeof id, "2d6b8f40-3e5c-4071-8cbd-%012d", i);
    it->second.hashes.push_back(phc(std::to_string(1000 + i), i));
    tellers += std::string(i ? "," : "") + R"({"is_active":true,"name":"P)" + std::to_string(i) +
               R"(","offline_pin_hash":")" + it->second.hashes.back() + R"(","role":"teller","user_id":")" + id + "\"}";
  }
  it->second.bundle = R"({"generated_at":"2024-07-15T08:00:00Z","lan_secret":"s",)"
                      R"("org_id":"0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b","tellers":[)" + tellers + "]}";
  return it->second;
}

void BM_offline_sign_in_pin_alone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Staff& staff = staff_of(n);
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  auto core = core_new(VeltoConfig{"http://127.0.0.1:9", "prod", "", "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, [](std::string_view) { return std::optional<std::string>(); }, {}})
                  .value();
  if (!core->store().kv_set(session::kOfflineBundleKey, staff.bundle)) std::abort();
  const std::string pin = std::to_string(1000 + n - 1);
  for (auto _ : state) {
    auto r = offline_sign_in(*core, "", pin, "1c5a7e3f-2d4b-4f60-9bac-1d2e3f4a5b6c");
    if (!r) std::abort();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_offline_sign_in_pin_alone)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_bare_argon2_verify(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Staff& staff = staff_of(n);
  const std::string pin = std::to_string(1000 + n - 1);
  for (auto _ : state) {
    int matches = 0;
    for (const std::string& h : staff.hashes) matches += crypto::argon2_verify(h, pin) ? 1 : 0;
    if (matches != 1) std::abort();
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_bare_argon2_verify)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
