// The sync calls the screens make, each on the UI's thread: a row per call, every call timed, its
// 99th percentile the figure (counter p99_us; the time column is the mean of the timed calls
// alone). The goal of every row is 2 ms at p99, so that a call grown past it shows here.
//
// One signed-in core on a store file holding what a busy day leaves: a generated catalog of 2,000
// items, 500 add-ons and 100 combos (the first combo's first slot offers 50 items), served on
// 127.0.0.1 and written by the catalog refresh's own code (sync::refresh_catalog_task), then built
// into the shared menu before the rows run, and 10,000 queued commands over 40 tills (an opening, then
// sales, cash movements and voids that depend on their sale), none dead. A second core holds the
// same queue with the openings of four tills and 100 sales dead (`/dead`), for the calls that
// report what a dead command holds back. A third holds the queue as the core's own commands make it
// (`/held`: core/sync/replay_workload_test_fixture.h, 40 tills of 250: every sale and cash movement
// waits for its till's opening, every refund and void for its sale) with the first opening of 10
// of the 40 tills dead, 2,490 commands held behind them.
//
// Rows that measure a first read make it with the timer paused between calls: `combo_detail/first`
// drops the menu and makes it again before each call as a catalog refresh does on its own thread
// (the menu, then the combo sheets' groups); `combo_detail/first_unprepared` drops the menu and
// has it built again by a screen's read (`list_menu_items`, off the UI's thread, as after a
// change of locale or pulled catalog rows); `last_item_config/no_menu` drops the menu before a
// call for an item never sold here, `last_item_config/no_menu_sold` before one for the item the
// one seeded sale holds (answered from that item's catalog entries; a drop that changes no list
// text, as a new asset bundle's), `last_item_config/no_menu_sold_new_text` the same right after a
// catalog refresh wrote a new item list (the refresh's own code, before the wiring's build of the
// new menu), `last_item_config/no_menu_sold_pulled_addons` right after the pass over pulled
// catalog rows wrote a new add-on list (one add-on row changed), `last_item_config/floor_catalog_reads`
// the bare reads of the catalog entries those answers stand
// on (their floor); `waste_items/typed` asks a different search each call, as the waste sheet's
// field does key by key. `waste_items/after_locale_switch` asks after the display language changed
// between English and Arabic, `waste_items/after_locale_switch_new_catalog` the same when the
// catalog changed since either menu was built (the menu dropped, then built for the language on
// screen, as a catalog refresh builds it); each times the sheet's first search at once after the
// switch, as the waste page asks on the language's change, with no pause for the core's own build
// of the new language's menu. The `first/<event>` rows time every quick call of the menu in one go,
// at once after the event: a switch of language, a catalog refresh, pulled catalog rows, a dropped
// catalog, a start (a core opened anew on a store file of the day's catalog, its menu not built);
// each call's slowest time is a counter beside the row's (`<call>_max_us`).
// `preview_waste/menu_item` previews a menu item's waste on the built menu,
// `preview_waste/menu_item/no_menu` the same with the menu dropped before each call (read for itself).
// `first/floor_beside_background` is the `first/` rows' floor on a machine of two cores: bare work of
// their CPU time (300 µs of the timed thread's own CPU, spun), beside bare threads of the kinds the
// core runs after a catalog change, which share no lock and no allocation with it: one at nice 10
// spinning (a menu's build), one at nice 10 writing 4 KiB pages to a file of its own and syncing
// it every 4 MiB (the store's log copier). What the scheduler alone costs the timed thread beside
// such threads shows here, apart from what the core's own threads cost it in the rows above (a lock
// or an allocator's arena held by one of them, the store's busy wait).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "bench/bench_store.h"
#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/sync/catalog_refresh.h"
#include "core/sync/pulled_catalog_rows.h"
#include "core/sync/replay_workload_test_fixture.h"
#include "core/sync/scheduler.h"
#include "core/wiring/menu_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;
namespace api = velto::bridge::api;
using Clock = std::chrono::steady_clock;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

constexpr int kQueued = 10000;
constexpr int kTills = 40;
constexpr const char* kBranch = "B1";

std::string till_of(int t) { return "till-" + std::to_string(t); }

// 10,000 commands, till by till in turn: each till's opening first, then its sales, each fifth
// followed by a void that depends on it, each tenth by a cash movement. With `dead`, the openings
// of tills 0-3 and every 100th sale are dead.
void queue_day(velto::store::Store& store, bool dead) {
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  auto tx = velto::sqlite::Transaction::begin(conn).value();
  std::vector<std::int64_t> last_sale(kTills, 0);
  for (int i = 0; i < kQueued; ++i) {
    const int t = i % kTills;
    const int k = i / kTills;  // the till's k-th command
    velto::store::NewOutboxEntry e;
    e.id = "cmd-" + std::to_string(i);
    e.idempotency_key = e.id;
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.till_id = till_of(t);
    e.user_id = "U1";
    e.payload = "{}";
    if (k == 0) {
      e.op_type = "open_till";
    } else if (k % 5 == 0 && last_sale[static_cast<std::size_t>(t)] != 0) {
      e.op_type = "void_order";
      e.depends_on_seq = last_sale[static_cast<std::size_t>(t)];
    } else if (k % 10 == 3) {
      e.op_type = "cash_movement";
    } else {
      e.op_type = "create_order";
    }
    e.entity_type = "order";
    e.entity_id = e.id;
    auto seq = velto::store::outbox_insert(conn, e, e.event_at);
    must(seq.has_value(), "queued command");
    if (e.op_type == "create_order") last_sale[static_cast<std::size_t>(t)] = *seq;
    const bool dies = dead && ((k == 0 && t < 4) || (e.op_type == "create_order" && i % 100 == 1));
    if (dies) {
      must(conn.execute("UPDATE outbox SET status='dead', attempts=5, last_error='refused' WHERE seq=?1", *seq)
               .has_value(),
           "dead command");
    }
  }
  must(tx.commit().has_value(), "commit");
}

// The catalog as the terminal receives it: the generated lists served by a stand-in of the cloud
// service on 127.0.0.1 and written by the catalog refresh's code into a core's store and menu slot
// (its own network state and session: the core's base URL stays a refused port). The item list
// served is the generated one, or that one with a space after it.
struct CatalogSource {
  static constexpr const char* kOrg = "0a000000-0000-4000-8000-000000000001";
  static constexpr const char* kCatalogBranch = "0b000000-0000-4000-8000-000000000002";

  velto::testing::GeneratedCatalog catalog = [] {
    velto::testing::CatalogShape shape;
    shape.addons = 500;
    shape.first_slot_choices = 50;
    return velto::testing::generate_catalog(shape);
  }();
  velto::testing::FakeCloud cloud;
  velto::net::NetState net{cloud.base_url() + "/api", std::make_shared<std::atomic<std::int64_t>>(0), "dev-1", "1.0.0",
                           velto::SystemClock::instance()};
  velto::session::SessionSlot session;
  velto::RealSleeper sleeper;

  CatalogSource() {
    using velto::testing::Reply;
    cloud.script("GET", "/api/menu-items", Reply{.body = catalog.menu_items});
    cloud.script("GET", "/api/addon-items", Reply{.body = catalog.addons});
    cloud.script("GET", "/api/categories", Reply{.body = catalog.categories});
    cloud.script("GET", "/api/payment-methods", Reply{.body = catalog.payment_methods});
    cloud.script("GET", "/api/discounts", Reply{.body = catalog.discounts});
    cloud.script("GET", "/api/catalog/sync", Reply{.body = catalog.unified});
    net.set_token("token-abc");
    velto::session::SessionState signed_in;
    signed_in.snapshot.org_id = kOrg;
    signed_in.snapshot.branch_id = kCatalogBranch;
    session.set(std::move(signed_in));
  }

  // The refresh's own code (without the wiring's build of the new menu after it).
  void refresh(Core& core, bool spaced_items) {
    cloud.set_reply("GET", "/api/menu-items",
                    velto::testing::Reply{.body = spaced_items ? catalog.menu_items + " " : catalog.menu_items});
    const velto::sync::CatalogRefreshContext ctx{.store = core.store(),
                                                 .net = net,
                                                 .session = session,
                                                 .menu = core.menu(),
                                                 .clock = velto::SystemClock::instance(),
                                                 .sleeper = sleeper,
                                                 .locale = "en",
                                                 .base_url = cloud.base_url() + "/api",
                                                 .images_dir = std::nullopt,
                                                 .animations_dir = std::nullopt};
    must(velto::sync::refresh_catalog_task(ctx, true).has_value(), "catalog refresh");
  }
};

CatalogSource& catalog_source() {
  static CatalogSource source;
  return source;
}

// The branch's pulled add-on rows: the generated add-ons (and payment methods, which every pass
// folds) as a full pull of the branch leaves them in sync_rows, the stream naming add-ons.
void seed_pulled_rows(velto::store::Store& store) {
  must(store.kv_set(std::string("sync:last_full_at:") + kBranch, "2024-07-15T08:00:00Z").has_value(), "full pull");
  must(store.kv_set(std::string("sync:types:") + kBranch, R"(["addon_item"])").has_value(), "stream types");
  const auto& catalog = catalog_source().catalog;
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  auto tx = velto::sqlite::Transaction::begin(conn).value();
  std::int64_t seq = 0;
  auto put = [&](const char* type, const std::string& list) {
    auto parsed = velto::json::parse(list);
    must(parsed.has_value() && parsed->is_array(), "pulled list");
    for (const velto::json::Value& row : *parsed->as_array()) {
      const std::string* id = row.find("id") != nullptr ? row.find("id")->as_string() : nullptr;
      must(id != nullptr, "pulled row id");
      must(conn.execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, ?4, ?5)", type, *id,
                        kBranch, ++seq, velto::json::to_string(row))
               .has_value(),
           "pulled row");
    }
  };
  put("addon_item", catalog.addons);
  put("payment_method", catalog.payment_methods);
  must(tx.commit().has_value(), "commit");
}

enum class Queue : std::uint8_t { day, dead, held };

// The queue as the core's commands make it, the first opening of tills 0-9 dead.
void queue_held(velto::store::Store& store) {
  (void)velto::test::queue_workload(store, kTills, 250, 7);
  auto locked = store.store_lock();
  for (int t = 1; t <= 10; ++t) {
    must(locked.conn()
             .execute("UPDATE outbox SET status='dead', attempts=5, last_error='refused' "
                      "WHERE op_type='open_till' AND till_id=?1",
                      velto::test::workload_uuid(0x7, static_cast<std::uint64_t>(t)))
             .has_value(),
         "dead opening");
  }
}

// A core on the store file, its sender paused, a teller signed in.
std::shared_ptr<Core> new_core(const std::string& file) {
  // A refused port on loopback: nothing is ever sent.
  auto c = velto::core_new(velto::VeltoConfig{"http://127.0.0.1:9", "prod", velto::bench::bench_file(file), "en",
                                              "1.0.0"});
  if (!c) std::fprintf(stderr, "core_new: %s\n", c.error().display().c_str());
  must(c.has_value(), "core_new");
  Core& core = **c;
  core.scheduler().set_paused(true);
  velto::session::SessionState s;
  s.snapshot.user_id = "U1";
  s.snapshot.branch_id = kBranch;
  s.snapshot.online = true;
  s.authz = velto::session::AuthzGrants{.capabilities = {"orders.void", "customers.attach", "waste.record"}};
  core.session().set(std::move(s));
  return std::move(*c);
}

std::shared_ptr<Core> open_core(const std::string& file, bool with_menu, Queue queue) {
  std::shared_ptr<Core> made = new_core(file);
  Core& core = *made;
  if (with_menu) {
    CatalogSource& source = catalog_source();
    source.refresh(core, false);
    // The deal list only pulled rows write.
    must(core.store().kv_set("catalog:deals", source.catalog.deals).has_value(), "deals");
    must(velto::load_menu_items(core).has_value(), "menu");
    seed_pulled_rows(core.store());
    // One sale made here, of the first item with the first add-on.
    auto locked = core.store().store_lock();
    must(locked.conn()
             .execute("INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, "
                      "device_code, raw, origin, local_updated_at) "
                      "VALUES('sold-1', ?1, 'till-0', 'completed', 'cash', '2024-07-15T09:00:00+00:00', '', ?2, "
                      "'local', 1)",
                      kBranch,
                      R"({"items":[{"menu_item_id":")" + velto::testing::item_id(0) +
                          R"(","addons":[{"addon_item_id":")" + velto::testing::addon_id(0) + R"(","quantity":1}]}]})")
             .has_value(),
         "sale");
  }
  if (queue == Queue::held) {
    queue_held(core.store());
  } else {
    queue_day(core.store(), queue == Queue::dead);
  }
  return made;
}

Core& day_core() {
  static const std::shared_ptr<Core> made = open_core("sync_calls.db", true, Queue::day);
  return *made;
}

Core& dead_core() {
  static const std::shared_ptr<Core> made = open_core("sync_calls_dead.db", false, Queue::dead);
  return *made;
}

Core& held_core() {
  static const std::shared_ptr<Core> made = open_core("sync_calls_held.db", false, Queue::held);
  return *made;
}

// A terminal's start on a store holding the day's catalog and queue: the file seeded once, then a
// core opened anew on it before each call of the row (the one before closed first), whose menu
// nothing has built yet. The calls take the latest core, never the one the row began with.
std::shared_ptr<Core>& started() {
  static std::shared_ptr<Core> core;
  return core;
}

// Lets go of `core` and waits until it is wholly gone (its store closed, its threads joined, on
// whichever of its threads let go last), so that its file can be opened again.
void close_core(std::shared_ptr<Core>& core) {
  if (!core) return;
  const std::size_t before = velto::live_cores();
  core.reset();
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (velto::live_cores() >= before && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  must(velto::live_cores() < before, "a core closed");
}

void restart() {
  static const bool seeded = [] {
    std::shared_ptr<Core> seeding = open_core("sync_calls_start.db", true, Queue::day);
    close_core(seeding);
    return true;
  }();
  (void)seeded;
  close_core(started());
  started() = new_core("sync_calls_start.db");
}

void start_again(Core&, std::uint64_t) { restart(); }

Core& started_core() {
  if (!started()) restart();
  return *started();
}

// `call(core, n)` once per iteration, timed alone; `between(core, n)` before it with the timer
// paused (nothing when empty); `after(core)` once the row is done.
// The slowest time of each call a row's body times by name (part_timed), in µs, reported beside the
// row's figure as `<name>_max_us`.
std::map<std::string, double>& part_maxima() {
  static std::map<std::string, double> maxima;
  return maxima;
}

template <class F>
void part_timed(const char* name, F&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  double& kept = part_maxima()[name];
  kept = std::max(kept, us);
}

void timed_calls(benchmark::State& state, Core& core, const std::function<void(Core&, std::uint64_t)>& call,
                 const std::function<void(Core&, std::uint64_t)>& between, const std::function<void(Core&)>& after) {
  std::vector<double> micros;
  micros.reserve(1 << 14);
  std::uint64_t n = 0;
  for (auto _ : state) {
    if (between) between(core, n);
    const auto start = Clock::now();
    call(core, n);
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    ++n;
  }
  if (after) after(core);
  for (const auto& [name, us] : part_maxima()) state.counters[name + "_max_us"] = us;
  part_maxima().clear();
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

struct Row {
  const char* name;
  Core& (*core)();
  std::function<void(Core&, std::uint64_t)> call;
  std::function<void(Core&, std::uint64_t)> between;  // with the timer paused
  std::int64_t iterations = 0;                        // 0: as the library decides
  std::function<void(Core&)> after;                   // once the row is done
};

template <class T>
void keep(T&& v) {
  benchmark::DoNotOptimize(v);
}

const std::string& combo0() {
  static const std::string id = velto::testing::combo_id(0);
  return id;
}

const std::string& item(std::size_t n) {
  static std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 2000; ++i) out.push_back(velto::testing::item_id(i));
    return out;
  }();
  return ids[n % ids.size()];
}

// The menu made again as a catalog refresh makes it, on its own thread before any screen asks.
void refresh_menu(Core& core, std::uint64_t) {
  velto::menu::invalidate_catalog_view(core.menu());
  must(velto::prepare_menu_for_screens(core).has_value(), "menu");
}

// The menu made again by a screen's read (after a change of locale or pulled catalog rows): the
// sell grid's list, which the screens ask for off the UI's thread.
void rebuild_menu(Core& core, std::uint64_t) {
  velto::menu::invalidate_catalog_view(core.menu());
  must(api::list_menu_items(core).has_value(), "menu");
}

void drop_menu(Core& core, std::uint64_t) { velto::menu::invalidate_catalog_view(core.menu()); }

// A catalog refresh that wrote a new item list (the served one with a space after it and without,
// in turn), caught before the wiring builds the new menu: the refresh dropped the old one.
void refresh_new_text(Core& core, std::uint64_t n) { catalog_source().refresh(core, n % 2 == 0); }

// The pass over pulled catalog rows after one add-on row changed (its price, in turn): the pass
// writes the new add-on list and drops the menu. The session is left out (the teller row's step).
void pull_new_addons(Core& core, std::uint64_t n) {
  static const std::string id = velto::testing::addon_id(1);
  {
    auto locked = core.store().store_lock();
    auto row = velto::json::parse(
        locked.conn().query_one<std::string>("SELECT data FROM sync_rows WHERE type='addon_item' AND id=?1", id).value());
    must(row.has_value(), "add-on row");
    row->set("default_price", velto::json::Value(static_cast<std::int64_t>(100 + n % 2)));
    must(locked.conn()
             .execute("UPDATE sync_rows SET data=?1, seq=seq+1000 WHERE type='addon_item' AND id=?2",
                      velto::json::to_string(*row), id)
             .has_value(),
         "add-on row");
  }
  velto::sync::apply_pulled_catalog_rows(core.store(), core.menu(), nullptr, kBranch, "2024-07-15T09:00:00Z");
}

// The display language switched between English and Arabic (the settings' choice, the core's
// set_locale); the call timed next comes straight after it.
void switch_locale(Core& core, std::uint64_t n) { api::set_locale(core, n % 2 == 0 ? "ar" : "en"); }

// The same after a catalog change: the menus dropped, the one of the language on screen built
// again as a refresh builds it, on its own thread before any screen asks.
void switch_locale_new_catalog(Core& core, std::uint64_t n) {
  refresh_menu(core, n);
  switch_locale(core, n);
}

// Back to English with its menu built, for the rows after.
void english_again(Core& core) {
  api::set_locale(core, "en");
  must(velto::load_menu_items(core).has_value(), "menu");
}

// Every quick call of the menu the screens make, asked one after the other: the first of each
// after an event that left the language in force without a built menu. None builds the menu: each
// answers from what is built, or says it is coming, so the whole set stays under 2 ms.
void menu_quick_calls(Core& c, std::uint64_t n) {
  part_timed("menu_ready", [&] { keep(api::menu_ready(c)); });
  part_timed("waste_items", [&] { keep(api::waste_items(c, "")); });
  part_timed("preview_waste", [&] {
    keep(api::preview_waste(c, {.subject_kind = "menu_item", .subject_id = item(n), .size_label = std::nullopt,
                                .quantity = 1, .unit = "pcs", .reason = "spoiled", .note = std::nullopt}));
  });
  part_timed("combo_detail", [&] { keep(api::combo_detail(c, combo0())); });
  part_timed("combo_new_draft", [&] { keep(api::combo_new_draft(c, combo0())); });
  part_timed("combo_one_tap_draft", [&] { keep(api::combo_one_tap_draft(c, combo0())); });
  part_timed("meal_offer", [&] { keep(api::meal_offer(c, item(10 * n))); });
  part_timed("meal_offer_for", [&] { keep(api::meal_offer_for(c, item(10 * n), std::nullopt, {}, {})); });
  part_timed("last_item_config", [&] { keep(api::last_item_config(c, item(n))); });
  part_timed("cart_deal_suggestions", [&] { keep(api::cart_deal_suggestions(c, std::nullopt)); });
  part_timed("take_staff_drink_notices", [&] { keep(api::take_staff_drink_notices(c, std::nullopt)); });
}

// The floor's two bare background threads, started with the row's first call and stopped after it.
class BackgroundLoad {
 public:
  void start() {
    if (!threads_.empty()) return;
    threads_.emplace_back([](std::stop_token stop) {
      (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
      std::uint64_t x = 1;
      while (!stop.stop_requested()) {
        for (int i = 0; i < 100000; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
        benchmark::DoNotOptimize(x);
      }
    });
    threads_.emplace_back([](std::stop_token stop) {
      (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
      char path[] = "/tmp/sync-calls-floor-XXXXXX";
      const int fd = ::mkstemp(path);
      must(fd >= 0, "floor file");
      ::unlink(path);
      std::vector<char> page(4096, 'x');
      while (!stop.stop_requested()) {
        for (int i = 0; i < 1024 && !stop.stop_requested(); ++i) {
          must(::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i) * 4096) == 4096, "floor write");
        }
        (void)::fdatasync(fd);
      }
      ::close(fd);
    });
  }
  void stop() { threads_.clear(); }

 private:
  std::vector<std::jthread> threads_;
};

BackgroundLoad& background_load() {
  static BackgroundLoad load;
  return load;
}

// 300 µs of the calling thread's own CPU time.
void spin_cpu(Core&, std::uint64_t) {
  const auto cpu_us = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  };
  const std::int64_t until = cpu_us() + 300;
  std::uint64_t x = 1;
  while (cpu_us() < until) {
    for (int i = 0; i < 200; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(x);
  }
}

// The menus of both languages built again, each as the core's own task builds it, for the rows after.
void menus_built(Core& core) {
  for (const char* locale : {"ar", "en"}) {
    api::set_locale(core, locale);
    must(velto::load_menu_items(core).has_value(), "menu");
  }
}

// The waste sheet's field typed key by key, then cleared.
const char* const kWasteSearches[] = {"", "I", "It", "Ite", "Item", "Item ", "Item 1", "Item 12", "Item 123",
                                      "Item 12", "Item 1", "Item", ""};

std::vector<Row> rows() {
  const auto d = &day_core;
  const auto dd = &dead_core;
  using C = Core&;
  using N = std::uint64_t;
  return {
      // The outbox pill, the connectivity service and the till's sync model poll these.
      {"sync_status", d, [](C c, N) { keep(api::sync_status(c)); }, {}},
      {"sync_status/dead", dd, [](C c, N) { keep(api::sync_status(c)); }, {}},
      {"sync_on_till_open_status", d, [](C c, N) { keep(api::sync_on_till_open_status(c)); }, {}},
      {"sync_on_till_open_status/dead", dd, [](C c, N) { keep(api::sync_on_till_open_status(c)); }, {}},
      {"sync_status/held", &held_core, [](C c, N) { keep(api::sync_status(c)); }, {}},
      {"sync_on_till_open_status/held", &held_core, [](C c, N) { keep(api::sync_on_till_open_status(c)); }, {}},
      {"reconfigure_readiness", d, [](C c, N) { keep(api::reconfigure_readiness(c)); }, {}},
      {"reconfigure_readiness/dead", dd, [](C c, N) { keep(api::reconfigure_readiness(c)); }, {}},
      {"clock_skew_minutes", d, [](C c, N) { keep(api::clock_skew_minutes(c)); }, {}},
      {"is_realtime_subscribed", d, [](C c, N) { keep(api::is_realtime_subscribed(c)); }, {}},
      {"lan_status", d, [](C c, N) { keep(api::lan_status(c)); }, {}},
      {"lan_active", d, [](C c, N) { keep(api::lan_active(c)); }, {}},
      {"lan_has_peers", d, [](C c, N) { keep(api::lan_has_peers(c)); }, {}},
      {"lan_peer_count", d, [](C c, N) { keep(api::lan_peer_count(c)); }, {}},
      {"lan_advert", d, [](C c, N) { keep(api::lan_advert(c)); }, {}},
      // The menu's sheets.
      {"combo_detail", d, [](C c, N) { keep(api::combo_detail(c, combo0())); }, {}},
      {"combo_detail/first", d, [](C c, N) { keep(api::combo_detail(c, combo0())); }, refresh_menu, 30},
      {"combo_detail/first_unprepared", d, [](C c, N) { keep(api::combo_detail(c, combo0())); }, rebuild_menu, 30},
      {"combo_new_draft", d, [](C c, N) { keep(api::combo_new_draft(c, combo0())); }, {}},
      {"combo_one_tap_draft", d, [](C c, N) { keep(api::combo_one_tap_draft(c, combo0())); }, {}},
      {"meal_offer", d, [](C c, N n) { keep(api::meal_offer(c, item(10 * n))); }, {}},
      {"meal_offer_for", d, [](C c, N n) { keep(api::meal_offer_for(c, item(10 * n), std::nullopt, {}, {})); }, {}},
      {"last_item_config", d, [](C c, N n) { keep(api::last_item_config(c, item(n))); }, {}},
      {"last_item_config/no_menu", d, [](C c, N n) { keep(api::last_item_config(c, item(n + 1))); }, drop_menu, 30},
      {"last_item_config/no_menu_sold", d, [](C c, N) { keep(api::last_item_config(c, item(0))); }, drop_menu, 30},
      // Its floor: the bare reads of the three catalog entries the answer stands on.
      {"last_item_config/floor_catalog_reads", d,
       [](C c, N) {
         for (const char* key : {"catalog:menu_items", "catalog:categories", "catalog:addons"}) keep(c.store().kv_get(key));
       },
       drop_menu, 30},
      {"last_item_config/no_menu_sold_new_text", d, [](C c, N) { keep(api::last_item_config(c, item(0))); },
       refresh_new_text, 30},
      {"last_item_config/no_menu_sold_pulled_addons", d, [](C c, N) { keep(api::last_item_config(c, item(0))); },
       pull_new_addons, 30},
      {"category_style", d, [](C c, N) { keep(api::category_style(c, "Drinks", false)); }, {}},
      {"cart_applied_deals", d, [](C c, N) { keep(api::cart_applied_deals(c, std::nullopt)); }, {}},
      {"cart_deal_suggestions", d, [](C c, N) { keep(api::cart_deal_suggestions(c, std::nullopt)); }, {}},
      {"cart_reward_lines", d, [](C c, N) { keep(api::cart_reward_lines(c, std::nullopt)); }, {}},
      {"cart_totals_with_rewards", d, [](C c, N) { keep(api::cart_totals_with_rewards(c, std::nullopt, {})); }, {}},
      {"cart_staff_summary", d, [](C c, N) { keep(api::cart_staff_summary(c, std::nullopt)); }, {}},
      // Waste and staff drinks.
      {"waste_items", d, [](C c, N) { keep(api::waste_items(c, "Item 1")); }, {}},
      {"waste_items/typed", d,
       [](C c, N n) { keep(api::waste_items(c, kWasteSearches[n % std::size(kWasteSearches)])); }, {}},
      {"waste_items/after_locale_switch", d, [](C c, N) { keep(api::waste_items(c, "")); }, switch_locale, 30,
       english_again},
      {"waste_items/after_locale_switch_new_catalog", d, [](C c, N) { keep(api::waste_items(c, "")); },
       switch_locale_new_catalog, 30, english_again},
      // Every quick call of the menu at once after each event that leaves the language in force
      // without a built menu: a switch of language, a catalog refresh that wrote a new item list,
      // the pass over pulled catalog rows, and a catalog dropped (a new asset bundle, a reconfigure).
      {"first/locale_switch", d, menu_quick_calls, switch_locale, 30, menus_built},
      {"first/catalog_refresh", d, menu_quick_calls, refresh_new_text, 30, menus_built},
      {"first/pulled_rows", d, menu_quick_calls, pull_new_addons, 30, menus_built},
      {"first/catalog_dropped", d, menu_quick_calls, drop_menu, 30, menus_built},
      {"first/start", &started_core, [](C, N n) { menu_quick_calls(*started(), n); }, start_again, 30,
       [](C) { close_core(started()); }},
      // Beside it, the bare read of the whole stored item list (5.4 MB) at once after a start (the
      // store's pages not yet cached), which an answer for one menu item with no menu built does
      // not make: it reads the item's bytes alone out of the stored list.
      {"first/start_floor_item_list", &started_core,
       [](C, N) { keep(started()->store().kv_get("catalog:menu_items")); }, start_again, 30,
       [](C) { close_core(started()); }},
      {"first/floor_beside_background", d, spin_cpu,
       [](C, N) {
         background_load().start();
         std::this_thread::sleep_for(std::chrono::milliseconds(30));  // as long as a refresh's exchanges
       },
       30,
       [](C) { background_load().stop(); }},
      {"waste_ingredients", d, [](C c, N) { keep(api::waste_ingredients(c, "mi")); }, {}},
      {"waste_reasons", d, [](C c, N) { keep(api::waste_reasons(c)); }, {}},
      {"can_record_waste", d, [](C c, N) { keep(api::can_record_waste(c)); }, {}},
      {"can_record_staff_drink", d, [](C c, N) { keep(api::can_record_staff_drink(c)); }, {}},
      {"staff_drink_access", d, [](C c, N) { keep(api::staff_drink_access(c)); }, {}},
      {"staff_drinks_today", d, [](C c, N) { keep(api::staff_drinks_today(c)); }, {}},
      {"staff_pool_status", d, [](C c, N) { keep(api::staff_pool_status(c)); }, {}},
      {"pending_manager_actions", d, [](C c, N) { keep(api::pending_manager_actions(c)); }, {}},
      {"pos_metrics_presets", d, [](C c, N) { keep(api::pos_metrics_presets(c)); }, {}},
      // The till.
      {"own_open_till", d, [](C c, N) { keep(api::own_open_till(c)); }, {}},
      {"close_preflight", d, [](C c, N) { keep(api::close_preflight(c)); }, {}},
      {"close_count_check", d, [](C c, N) { keep(api::close_count_check(c, 150000, 149000)); }, {}},
      {"cash_spot_access", d, [](C c, N) { keep(api::cash_spot_access(c)); }, {}},
      {"till_lock", d, [](C c, N) { keep(api::till_lock(c)); }, {}},
      {"till_wenra_on", d, [](C c, N) { keep(api::till_wenra_on(c)); }, {}},
      {"till_figures_visible", d, [](C c, N) { keep(api::till_figures_visible(c)); }, {}},
      {"take_pay_out_notices", d, [](C c, N) { keep(api::take_pay_out_notices(c)); }, {}},
      // Checkout.
      {"cash_quick_tenders", d, [](C c, N) { keep(api::cash_quick_tenders(c, 12345, "EGP")); }, {}},
      {"tender_summary", d, [](C c, N) { keep(api::tender_summary(c, 12345, 0, false, 20000, {}, true, false)); }, {}},
      {"sale_tax_inclusive", d, [](C c, N) { keep(api::sale_tax_inclusive(c, 10000, 0, 0, 0, 1400, 11400)); }, {}},
      {"split_rest_here", d, [](C c, N) { keep(api::split_rest_here(c, 12345, {}, "cash")); }, {}},
      {"split_auto_fill", d, [](C c, N) { keep(api::split_auto_fill(c, 12345, {}, {}, "cash")); }, {}},
      {"refund_method_plan", d,
       [](C c, N) { keep(api::refund_method_plan(c, "card", "2024-07-15T09:00:00Z")); }, {}},
      {"can_waive_service_charge", d, [](C c, N) { keep(api::can_waive_service_charge(c)); }, {}},
      {"classify_loyalty_input", d, [](C c, N) { keep(api::classify_loyalty_input(c, "0100123456")); }, {}},
      {"search_customers", d, [](C c, N) { keep(api::search_customers(c, "Ahm")); }, {}},
      {"payment_method_label", d, [](C c, N) { keep(api::payment_method_label(c, "card")); }, {}},
      {"decide_discount", d,
       [](C c, N) { keep(api::decide_discount(c, std::nullopt, "percent", std::nullopt, std::nullopt, 1000)); }, {}},
      {"decide_order_act", d, [](C c, N) { keep(api::decide_order_act(c, "void", "order-1", std::nullopt)); }, {}},
      {"decide_draft_act", d, [](C c, N) { keep(api::decide_draft_act(c, "discard", "H1")); }, {}},
      // The session and the texts every screen binds.
      {"current_session", d, [](C c, N) { keep(api::current_session(c)); }, {}},
      {"device_config", d, [](C c, N) { keep(api::device_config(c)); }, {}},
      {"signed_in_before", d, [](C c, N) { keep(api::signed_in_before(c)); }, {}},
      {"app_route", d, [](C c, N) { keep(api::app_route(c)); }, {}},
      {"can", d, [](C c, N) { keep(api::can(c, "orders.void")); }, {}},
      {"decide", d, [](C c, N) { keep(api::decide(c, "orders.void", std::nullopt, std::nullopt, std::nullopt)); }, {}},
      {"has_permission", d, [](C c, N) { keep(api::has_permission(c, "orders", "void")); }, {}},
      {"can_apply_deals", d, [](C c, N) { keep(api::can_apply_deals(c)); }, {}},
      {"pin_wait_seconds", d, [](C c, N) { keep(api::pin_wait_seconds(c)); }, {}},
      {"tr", d, [](C c, N) { keep(api::tr(c, "order.last_config")); }, {}},
      {"format_money", d, [](C c, N) { keep(api::format_money(c, 12345, "EGP", false)); }, {}},
      {"format_stamp", d, [](C c, N) { keep(api::format_stamp(c, "2024-07-15T09:00:00Z")); }, {}},
      {"format_elapsed", d, [](C c, N) { keep(api::format_elapsed(c, 3725)); }, {}},
      {"format_elapsed_since", d, [](C c, N) { keep(api::format_elapsed_since(c, "2024-07-15T09:00:00Z")); }, {}},
      {"currency_label", d, [](C c, N) { keep(api::currency_label(c, "EGP")); }, {}},
      {"receipt_footer", d, [](C c, N) { keep(api::receipt_footer(c)); }, {}},
      {"date_picker_chrome", d, [](C c, N) { keep(api::date_picker_chrome(c)); }, {}},
      {"org_logo_local_path", d, [](C c, N) { keep(api::org_logo_local_path(c)); }, {}},
      {"format_time", d,
       [](C c, N) { keep(api::format_time(c, "2024-07-15T09:00:00Z", velto::print::TimeStyle::date_time)); }, {}},
      {"base_url", d, [](C c, N) { keep(api::base_url(c)); }, {}},
      {"environment", d, [](C c, N) { keep(api::environment(c)); }, {}},
      {"version", d, [](C c, N) { keep(api::version(c)); }, {}},
      {"branch_timezone", d, [](C c, N) { keep(api::branch_timezone(c)); }, {}},
      {"device_code", d, [](C c, N) { keep(api::device_code(c)); }, {}},
      {"is_authz_loaded", d, [](C c, N) { keep(api::is_authz_loaded(c)); }, {}},
      {"is_rtl", d, [](C c, N) { keep(api::is_rtl(c)); }, {}},
      {"locale", d, [](C c, N) { keep(api::locale(c)); }, {}},
      {"can_ask_manager", d, [](C c, N) { keep(api::can_ask_manager(c, "orders.void")); }, {}},
      {"restore_session_cached", d, [](C c, N) { keep(api::restore_session_cached(c)); }, {}},
      // The bill, rewards and customers of an order or ticket the store does not hold: the look-ups
      // alone.
      {"ticket_reward_lines", d, [](C c, N) { keep(api::ticket_reward_lines(c, "ticket-1")); }, {}},
      {"bill_discount_preview", d,
       [](C c, N) { keep(api::bill_discount_preview(c, "ticket-1", std::nullopt, "percent", 10.0)); }, {}},
      {"decide_bill_discount", d,
       [](C c, N) { keep(api::decide_bill_discount(c, "ticket-1", std::nullopt, "percent", 10.0)); }, {}},
      {"bill_with_rewards", d,
       [](C c, N) { keep(api::bill_with_rewards(c, "ticket-1", {}, std::nullopt, std::nullopt, false)); }, {}},
      {"order_customer", d, [](C c, N) { keep(api::order_customer(c, "order-1")); }, {}},
      {"customer_by_id", d, [](C c, N) { keep(api::customer_by_id(c, "customer-1")); }, {}},
      {"customer_for_member", d, [](C c, N) { keep(api::customer_for_member(c, "member-1")); }, {}},
      {"loyalty_refusal_note", d, [](C c, N) { keep(api::loyalty_refusal_note(c, "order-1")); }, {}},
      {"loyalty_award_window_open", d,
       [](C c, N) { keep(api::loyalty_award_window_open(c, "2024-07-15T09:00:00Z", "2024-07-15T10:00:00Z")); }, {}},
      {"staff_pool_note", d, [](C c, N) { keep(api::staff_pool_note(c, "order-1")); }, {}},
      {"take_staff_drink_notices", d, [](C c, N) { keep(api::take_staff_drink_notices(c, std::nullopt)); }, {}},
      {"drop_staff_marks_for_bill", d, [](C c, N) { keep(api::drop_staff_marks_for_bill(c, std::nullopt)); }, {}},
      {"preview_waste", d, [](C c, N) { keep(api::preview_waste(c, {})); }, {}},
      {"preview_waste/menu_item", d,
       [](C c, N n) {
         keep(api::preview_waste(c, {.subject_kind = "menu_item", .subject_id = item(n), .size_label = std::nullopt,
                                     .quantity = 1, .unit = "pcs", .reason = "spoiled", .note = std::nullopt}));
       },
       {}},
      {"preview_waste/menu_item/no_menu", d,
       [](C c, N n) {
         keep(api::preview_waste(c, {.subject_kind = "menu_item", .subject_id = item(n), .size_label = std::nullopt,
                                     .quantity = 1, .unit = "pcs", .reason = "spoiled", .note = std::nullopt}));
       },
       drop_menu, 30},
      {"preview_staff_drink", d, [](C c, N) { keep(api::preview_staff_drink(c, {})); }, {}},
      {"kitchen_chits_for_line", d,
       [](C c, N) { keep(api::kitchen_chits_for_line(c, {}, std::nullopt, std::nullopt)); }, {}},
      {"reward_board", d, [](C c, N) { keep(api::reward_board(c, {}, {}, {})); }, {}},
      {"reward_redemptions", d, [](C c, N) { keep(api::reward_redemptions(c, {}, {})); }, {}},
      {"toggle_reward", d, [](C c, N) { keep(api::toggle_reward(c, {}, {}, {}, 0)); }, {}},
      {"till_cash_sales_minor", d, [](C c, N) { keep(api::till_cash_sales_minor(c, {})); }, {}},
  };
}

// The rows, registered before main as one benchmark each.
const bool kRegistered = [] {
  for (Row& row : rows()) {
    auto* b = benchmark::RegisterBenchmark(row.name, [row](benchmark::State& state) {
      Core& core = row.core();
      // Each row on the day's core meets its menus built in both languages, English in force,
      // whatever row ran before it (the rows run in a random order, and a row that drops the menu
      // or switches the language leaves it so): a quick call that met no menu would answer nothing
      // and be timed as that.
      if (row.core == &day_core) menus_built(core);
      timed_calls(state, core, row.call, row.between, row.after);
    });
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
    if (row.iterations > 0) b->Iterations(row.iterations);
  }
  return true;
}();

}  // namespace
