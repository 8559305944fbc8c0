// velto_test_worker publish DB_FILE BASE_URL MODE: one cash sale of one menu item on the store file, signed in
// online as a teller of an open till, the service at BASE_URL (127.0.0.1 only), on a manual clock.
// Once the sale is committed its outbox item's id is written to standard output as one line.
// - MODE "commit": the sale is committed, then the worker waits for standard input to close and
//   ends without its event publisher having run.
// - MODE "charge": the charge as the sell screen takes it (the commit, then the event publisher's
//   drain); the worker waits for the publisher to finish and ends.
// Exit codes: 0 done, 2 bad arguments, 3 the core did not open, 4 a step failed.
// Tests kill it to show that a sale whose publisher never drained, or whose replay was cut off,
// reaches the service once when another core drains, and nothing is lost.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "core/cart/add_item.h"
#include "core/core.h"
#include "core/ledger/writer.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/sync/event_publisher.h"
#include "core/sync/scheduler.h"
#include "core/till/current_till.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/generated_catalog.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::publish_program {

namespace {

constexpr std::string_view kBranch = "b0000000-0000-4000-8000-000000000053";
constexpr std::string_view kTeller = "90000000-0000-4000-8000-000000000053";
constexpr std::string_view kTill = "70000000-0000-4000-8000-000000000053";

int step_failed(const char* what) {
  std::fprintf(stderr, "publish_worker: %s\n", what);
  return 4;
}

}  // namespace

int run(int argc, char** argv) {
  using namespace velto;
  const std::string_view mode = argc == 4 ? argv[3] : "";
  if (argc != 4 || !std::string_view(argv[2]).starts_with("http://127.0.0.1:") ||
      (mode != "commit" && mode != "charge")) {
    std::fprintf(stderr, "usage: velto_test_worker publish DB_FILE http://127.0.0.1:PORT commit|charge\n");
    return 2;
  }
  testing::ManualClock clock(DateTime::parse_rfc3339("2025-01-14T10:00:00Z").value());
  testing::ManualSleeper sleeper(clock);
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto opened = core_new(VeltoConfig{argv[2], "prod", argv[1], "en", std::nullopt},
                         CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!opened) {
    std::fprintf(stderr, "publish_worker: %s\n", opened.error().display().c_str());
    return 3;
  }
  Core& core = **opened;
  store::Store& store = core.store();

  // A small menu, the teller's open till on this terminal.
  testing::CatalogShape shape;
  shape.items = 3;
  shape.modifier_groups = 0;
  shape.combos = 0;
  const testing::GeneratedCatalog catalog = testing::generate_catalog(shape);
  if (!store.kv_set_batch(catalog.entries())) return step_failed("catalog");
  {
    auto locked = store.store_lock();
    const json::Value till = json::parse(R"({"id":")" + std::string(kTill) + R"(","teller_id":")" +
                                         std::string(kTeller) + R"(","status":"open"})")
                                 .value();
    if (!ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, kTill, till,
                               ledger::LedgerWriteOrigin::Local()) ||
        !store::kv_set_on(locked.conn(), "till:active_user", kTeller, "s") ||
        !store::kv_set_on(locked.conn(), till::device_till_key(kTeller), kTill, "s")) {
      return step_failed("till");
    }
  }
  session::SessionState state;
  state.snapshot.user_id = std::string(kTeller);
  state.snapshot.branch_id = std::string(kBranch);
  state.snapshot.online = true;
  core.session().set(std::move(state));
  core.net().set_token("tok");
  core.scheduler().set_paused(true);  // only the publisher drains

  if (!cart::add_item_to_cart(cart_env(core), "", testing::item_id(0), "", 0)) return step_failed("tap");
  const json::Value methods = json::parse(catalog.payment_methods).value();
  checkout::CheckoutInput input;
  input.payment_method_id = *(*methods.as_array())[0].find("id")->as_string();
  input.tendered_minor = 100'000;

  if (mode == "commit") {
    auto receipt = checkout::create_order_from_cart(charge_context(core), std::nullopt, std::move(input));
    if (!receipt) return step_failed(receipt.error().display().c_str());
    std::printf("%s\n", receipt->receipt.local_order_id.c_str());
    std::fflush(stdout);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
  }
  auto receipt = charge(core, std::nullopt, std::move(input));
  if (!receipt) return step_failed(receipt.error().display().c_str());
  std::printf("%s\n", receipt->local_order_id.c_str());
  std::fflush(stdout);
  if (!core.publisher().wait_idle(std::chrono::seconds(60))) return step_failed("publisher still busy");
  return 0;
}

}  // namespace velto::testing::publish_program
