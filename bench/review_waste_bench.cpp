// The manager's sign-off and the waste preview.
//   - A sign-off of 10 refused commands with 30 people in the offline bundle: the PIN is checked
//     once (every person's Argon2id hash) and each act's approval is asked of that person, beside
//     one offline_verify_pin over the same bundle: the sign-off should cost little more than the
//     one PIN check. Two bundles: hashes of the tests' smallest costs (m=64 KiB, t=1), where the
//     sign-off's store writes show, and of a service's costs (m=19 MiB, t=2), where the PIN check
//     is what a manager waits for.
//   - preview_waste of a menu item with a 6-line recipe (the shared menu already built) beside
//     reading the same ingredient rows and finding the item in the built menu, on menus of 100 and
//     2,000 items (testing/generated_catalog.h): the preview stays near its reads and flat in the
//     size of the menu.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/bench_store.h"
#include "core/core.h"
#include "core/wiring/review_wiring.h"
#include "core/session/approval_use.h"
#include "core/session/offline_pin.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"
#include "core/wiring/menu_wiring.h"
#include "base/crypto.h"
#include "testing/argon2_phc.h"

#include <argon2.h>
#include "testing/generated_catalog.h"

namespace {

using velto::Core;

constexpr const char* kBranch = "11111111-1111-4111-8111-111111111111";
constexpr const char* kCashier = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kWasteItem = "99999999-0000-4000-8000-000000000001";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

std::string person_id(int i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "bbbbbbbb-0000-4000-8000-%012d", i);
  return buf;
}

std::shared_ptr<Core> new_core(const std::string& file) {
  auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                              velto::bench::bench_file(file), "en", "1.0.0"});
  must(c.has_value(), "core_new");
  velto::session::SessionState state;
  state.snapshot.user_id = kCashier;
  state.snapshot.display_name = "Sam";
  state.snapshot.role = "teller";
  state.snapshot.branch_id = std::string(kBranch);
  state.snapshot.online = true;
  velto::session::AuthzGrants grants;
  grants.capabilities = {"inventory.waste.record"};
  state.authz = grants;
  (*c)->session().set(state);
  return *c;
}

void put_row(Core& c, const char* type, const std::string& id, const std::string& data) {
  auto locked = c.store().store_lock();
  must(locked.conn()
           .execute("INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES (?1, ?2, ?3, 1, ?4)", type,
                    id, kBranch, data)
           .has_value(),
       "sync row");
}

// An Argon2id hash of `pin` at a service's costs.
std::string service_cost_phc(const std::string& pin) {
  constexpr std::uint32_t m = 19456, t = 2, p = 1, hash_len = 32;
  std::string salt(16, '\0');
  velto::crypto::random_bytes({reinterpret_cast<std::uint8_t*>(salt.data()), salt.size()});
  std::string encoded(argon2_encodedlen(t, m, p, static_cast<std::uint32_t>(salt.size()), hash_len, Argon2_id), '\0');
  must(argon2_hash(t, m, p, pin.data(), pin.size(), salt.data(), salt.size(), nullptr, hash_len, encoded.data(),
                   encoded.size(), Argon2_id, ARGON2_VERSION_13) == ARGON2_OK,
       "argon2");
  encoded.resize(encoded.find('\0'));
  return encoded;
}

// A core whose offline bundle holds 30 people (the manager last), each with a synced teller row;
// 10 commands queued by the cashier. `costly`: hashes at a service's costs.
Core& review_core(bool costly) {
  static std::map<bool, std::shared_ptr<Core>> cores;
  auto& made = cores[costly];
  if (!made) made = [costly] {
    auto c = new_core(costly ? "review-costly.db" : "review.db");
    velto::json::Array tellers;
    for (int i = 0; i < 30; ++i) {
      velto::json::Object person;
      person.set("is_active", true);
      person.set("name", "Person " + std::to_string(i));
      const std::string pin = std::to_string(1000 + i);
      person.set("offline_pin_hash", costly ? service_cost_phc(pin) : velto::testing::argon2id_phc(pin));
      person.set("role", "teller");
      person.set("user_id", person_id(i));
      tellers.emplace_back(std::move(person));
      put_row(*c, "teller", person_id(i), R"({"id":")" + person_id(i) + R"(","capabilities":["orders.void"]})");
    }
    velto::json::Object bundle;
    bundle.set("generated_at", "2026-01-01T00:00:00Z");
    bundle.set("lan_secret", "lan");
    bundle.set("org_id", "99999999-9999-4999-8999-999999999999");
    bundle.set("tellers", std::move(tellers));
    must(c->store().kv_set(velto::session::kOfflineBundleKey, velto::json::to_string(velto::json::Value(std::move(bundle))))
             .has_value(),
         "bundle");
    for (int i = 0; i < 10; ++i) {
      velto::store::NewOutboxEntry e{.id = "cmd-" + std::to_string(i), .op_type = "void_order",
                                     .idempotency_key = "cmd-" + std::to_string(i),
                                     .payload = R"({"request":{"reason":"x"},"approval":null})",
                                     .event_at = "2026-12-18T09:00:00+00:00", .user_id = std::string(kCashier)};
      must(velto::store::outbox_enqueue(c->store(), e).has_value(), "queue");
    }
    return c;
  }();
  return *made;
}

void refuse_all(Core& c) {
  auto locked = c.store().store_lock();
  must(locked.conn()
           .execute("UPDATE outbox SET status='dead', refused_cap='orders.void', payload="
                    "'{\"request\":{\"reason\":\"x\"},\"approval\":null}'")
           .has_value(),
       "refuse");
}

// The approvals a sign-off issued and spent: each issue and use reads every record kept (30 days of
// them), so a run that kept them would time each sign-off on a larger store than the one before.
void forget_approvals(Core& c) {
  auto locked = c.store().store_lock();
  must(locked.conn()
           .execute("DELETE FROM kv WHERE substr(k, 1, length(?1)) = ?1 OR substr(k, 1, length(?2)) = ?2",
                    velto::session::kApprovalIssuedPrefix, velto::session::kApprovalUsedPrefix)
           .has_value(),
       "forget approvals");
}

void BM_SignOff10Actions(benchmark::State& state) {
  Core& c = review_core(state.range(0) != 0);
  const std::string pin = "1029";  // the last person's
  for (auto _ : state) {
    state.PauseTiming();
    refuse_all(c);
    forget_approvals(c);
    // Online, as the set-up made it: the core's own attempts at the service, which this bench has
    // none of, mark the session offline after two failures, and a sign-off needs the service.
    velto::session::set_session_online(c.session(), true);
    state.ResumeTiming();
    auto r = velto::authorize_manager_actions(c, pin, {});
    if (!r || r->cleared.size() != 10) {
      const std::string why = !r ? r.error().display() : "cleared " + std::to_string(r->cleared.size()) + " of ten";
      state.SkipWithError(("sign-off did not clear the ten: " + why).c_str());
      break;  // no timing calls after an error
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SignOff10Actions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OfflineVerifyPin(benchmark::State& state) {
  Core& c = review_core(state.range(0) != 0);
  for (auto _ : state) {
    auto holder = velto::session::offline_verify_pin(c.store(), "1029");
    if (!holder) state.SkipWithError("pin");
    benchmark::DoNotOptimize(holder);
  }
}
BENCHMARK(BM_OfflineVerifyPin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A core on a generated menu of `items` items plus one item of a 6-line recipe over 6 costed
// ingredient rows (grams of rows kept in kg), the shared menu built.
Core& waste_core(int items) {
  static std::map<int, std::shared_ptr<Core>> made;
  auto& slot = made[items];
  if (slot) return *slot;
  slot = new_core("waste-" + std::to_string(items) + ".db");
  velto::testing::CatalogShape shape;
  shape.items = static_cast<std::size_t>(items);
  shape.modifier_groups = std::min<std::size_t>(300, shape.items);
  auto catalog = velto::testing::generate_catalog(shape);
  std::string recipes;
  for (int i = 0; i < 6; ++i) {
    const std::string id = "ing-" + std::to_string(i);
    recipes += std::string(i ? "," : "") + R"({"ingredient_name":"I)" + std::to_string(i) +
               R"(","quantity_used":25,"ingredient_unit":"g","org_ingredient_id":")" + id + "\"}";
    put_row(*slot, "ingredient", id,
            R"({"id":")" + id + R"(","name":"I)" + std::to_string(i) + R"(","unit":"kg","cost_per_unit":1200})");
  }
  catalog.menu_items.pop_back();  // the closing ']'
  catalog.menu_items += R"(,{"id":")" + std::string(kWasteItem) +
                        R"(","name":"Cake","base_price":900,"is_active":true,"recipes":[)" + recipes + "]}]";
  must(slot->store().kv_set_batch(catalog.entries()).has_value(), "catalog");
  must(velto::load_menu_items(*slot).has_value(), "menu");
  return *slot;
}

void BM_PreviewWaste(benchmark::State& state) {
  Core& c = waste_core(static_cast<int>(state.range(0)));
  const velto::waste::WasteInput input{"menu_item", kWasteItem, std::nullopt, 2, "pcs", "spoiled", std::nullopt};
  const velto::waste::WasteEnv env = velto::waste_env(c);  // the core's binding, made per bridge call
  for (auto _ : state) {
    auto preview = velto::waste::preview_waste(env, input);
    if (!preview || preview->lines.size() != 6) state.SkipWithError("preview");
    benchmark::DoNotOptimize(preview);
  }
}
BENCHMARK(BM_PreviewWaste)->Arg(100)->Arg(2000);

// Baseline: the same ingredient rows read and the item found in the built menu.
void BM_ReadIngredientsAndItem(benchmark::State& state) {
  Core& c = waste_core(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto rows = velto::store::sync_rows_read_type(c.store(), kBranch, "ingredient");
    auto menu = velto::load_menu_items(c);
    if (!menu) state.SkipWithError("menu");
    auto at = (*menu)->item_positions.find(std::string_view(kWasteItem));
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_ReadIngredientsAndItem)->Arg(100)->Arg(2000);

}  // namespace
