// Permission decisions and the signed permission snapshot.
//
// A decision for the signed-in user (decide_named_capability, taken on the UI thread) against
// evaluate_grant on a PolicyContext already made: the decision copies a pointer to the context
// the session made when its grants were set, so it stays near the bare evaluation and flat in the
// number of capabilities held (10 or 150). A snapshot load (two kv reads, the typed read, the
// signed bytes rebuilt, one Ed25519 check) beside the bare Ed25519 check of the same bytes plus a
// parse of the body into a Value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/models/authz_snapshot.h"
#include "base/crypto.h"
#include "base/json/json.h"
#include "bench/bench_store.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/capability_catalogue.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/session/session_decision.h"
#include "core/session/snapshot_test_fixture.h"

namespace {

using namespace velto;

// Grants of `n` capabilities, refunds.create among them with a limit the request stays within.
session::AuthzGrants grants_of(int n) {
  session::AuthzGrants g;
  g.capabilities.push_back("refunds.create");
  for (const auto& row : session::capability_rows()) {
    if (static_cast<int>(g.capabilities.size()) >= n) break;
    if (row.key != "refunds.create") g.capabilities.emplace_back(row.key);
  }
  g.limits["refunds.create"] = api::Limits{.max_amount = 5000};
  return g;
}

void BM_DecideNamedCapability(benchmark::State& state) {
  session::SessionSlot slot;
  session::SessionState s;
  s.snapshot.user_id = "u1";
  s.authz = grants_of(static_cast<int>(state.range(0)));
  slot.set(s);
  for (auto _ : state) {
    auto view = session::decide_named_capability(slot, "en", "refunds.create", 4000, std::nullopt, std::nullopt);
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(BM_DecideNamedCapability)->Arg(10)->Arg(150);

void BM_EvaluateGrantReadyContext(benchmark::State& state) {
  const session::PolicyContext context = session::policy_context_from_grants(grants_of(static_cast<int>(state.range(0))));
  const auto request = session::named_capability_request("refunds.create", 4000, std::nullopt, std::nullopt);
  for (auto _ : state) {
    auto outcome = session::evaluate_grant(context, request);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_EvaluateGrantReadyContext)->Arg(10)->Arg(150);

// A branch of 40 staff, each with 30 capabilities and two limits.
struct SnapshotStore {
  test::SnapshotSigner signer;
  std::shared_ptr<store::Store> store = bench::open_bench_store(bench::bench_file("authz.db"));
  std::string text;
  std::string payload;
  std::string body_text;

  SnapshotStore() {
    std::vector<api::SnapshotUser> users;
    for (int i = 0; i < 40; ++i) {
      auto u = test::snapshot_user("user-" + std::to_string(i), {});
      int added = 0;
      for (const auto& row : session::capability_rows()) {
        if (added++ >= 30) break;
        u.eff.caps.add(row.number);
      }
      u.eff.limits[69] = api::Limits{.max_amount = 5000};
      u.eff.limits[64] = api::Limits{.max_age_minutes = 30, .own = true};
      users.push_back(std::move(u));
    }
    const auto body = test::snapshot_body("dev-bench", "br-1", 4'000'000'000, std::move(users));
    text = signer.envelope(body);
    payload = api::build_authz_snapshot_payload(body);
    body_text = payload.substr(api::kSnapshotSigningTag.size());
    (void)store->kv_set("authz:snapshot", text);
    (void)store->kv_set("authz:keys", signer.keys());
    (void)store->kv_set("lan_device_id", "dev-bench");
  }
};

SnapshotStore& snapshot_store() {
  static SnapshotStore s;
  return s;
}

void BM_LoadVerifiedSnapshot(benchmark::State& state) {
  auto& s = snapshot_store();
  for (auto _ : state) {
    auto body = session::load_verified_snapshot(*s.store, "br-1");
    if (!body) state.SkipWithError("the snapshot did not verify");
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_LoadVerifiedSnapshot);

std::vector<std::uint8_t> unhex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

void BM_BareVerifyAndParse(benchmark::State& state) {
  auto& s = snapshot_store();
  const auto key = unhex(s.signer.keys().substr(s.signer.keys().find("public_key") + 13, 64));
  const auto sig = unhex(api::read_signed_snapshot(s.text)->sig);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.payload.data());
  for (auto _ : state) {
    const bool ok = crypto::ed25519_verify(key, std::span(bytes, s.payload.size()), sig);
    auto value = json::parse(s.body_text);
    if (!ok || !value) state.SkipWithError("the baseline failed");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_BareVerifyAndParse);

}  // namespace
