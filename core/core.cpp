#include "core/core.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/crypto.h"
#include "base/heap.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/cart/cart_lock.h"
#include "core/checkout/order_request_pieces.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/print/display_format.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/ledger_ops/till_fill.h"
#include "core/menu/item_alone.h"
#include "core/menu/menu_slot.h"
#include "core/net/realtime_state.h"
#include "core/obs/event_log.h"
#include "core/obs/integrity.h"
#include "core/obs/reporter.h"
#include "core/print/time_format.h"
#include "core/schema/migrate.h"
#include "core/session/device_config.h"
#include "core/session/reconfigure.h"
#include "core/session/reconfigure_gate.h"
#include "core/session/session.h"
#include "core/session/settings_refresh.h"
#include "core/store/store.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/event_publisher.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_send.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "core/tables/held_order_sweep.h"
#include "core/text/decimal_int.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "core/text/utf8.h"

namespace velto {

namespace {

// Never destroyed: a core the host never released keeps its threads to the process's end, and they
// must not meet a sleeper that the exit's static destructors already took down.
RealSleeper& real_sleeper() {
  static RealSleeper* sleeper = new RealSleeper;
  return *sleeper;
}

// The JSON form of the dashboard scope: both members optional, text or null.
struct ActiveScopeRecord {
  std::optional<std::string> org_id;
  std::optional<std::string> branch_id;
  static constexpr std::string_view json_name = "ActiveScopeView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ActiveScopeRecord;
    return std::make_tuple(VELTO_FIELD(org_id), VELTO_FIELD(branch_id));
  }
};

// The whole marker file, or none when it cannot be read or is not UTF-8.
std::optional<std::string> read_marker(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string s = std::move(text).str();
  if (!text::is_valid_utf8(s)) return std::nullopt;
  return s;
}

void handle_pending_reconfigure(store::Store& store, const std::string& db_path) {
  const std::string path = session::reconfigure_marker_path(db_path);
  auto text = read_marker(path);
  if (!text) return;
  // Only a marker that names the device id the store still holds repeats the wipe; any other
  // (unreadable, or left behind by a wipe that landed) is dropped without touching the store.
  auto marker = session::parse_reconfigure_marker(*text);
  if (!marker || !marker->lan_device_id) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return;
  }
  (void)session::wipe_store_for_reconfigure(store, db_path, marker->printer,
                                            {.only_for_device = std::move(marker->lan_device_id)});
}

}  // namespace

// Everything core_new prepares before the core exists.
struct Core::Parts {
  VeltoConfig config;
  std::shared_ptr<store::Store> store;
  std::shared_ptr<net::NetState> net;
  std::shared_ptr<std::atomic<std::int64_t>> clock_skew;
  std::optional<std::filesystem::path> images_dir;
  std::optional<std::filesystem::path> animations_dir;
  std::shared_ptr<obs::EventLogRing> event_log;
  std::shared_ptr<obs::CrashReporter> reporter;
  std::optional<ActiveScopeView> active_scope;
  const Clock* clock;
  Sleeper* sleeper;
};

namespace {

// The live cores of the process and the wait for their end. Never destroyed: a core may go on a
// thread of its own while the process exits.
struct CoreCensus {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t live = 0;  // GUARDED_BY(mutex)
  // The cores wholly made and not yet going (each in from the end of its construction to the
  // start of its destruction): what stop_every_core reaches, and what something still holds.
  // `ended` is told when one leaves it too.
  std::vector<Core*> whole;  // GUARDED_BY(mutex)
};

CoreCensus& census() {
  static auto* c = new CoreCensus;
  return *c;
}

}  // namespace

Core::LiveMark::LiveMark() {
  std::lock_guard lock(census().mutex);
  ++census().live;
}

Core::LiveMark::~LiveMark() {
  CoreCensus& c = census();
  {
    std::lock_guard lock(c.mutex);
    --c.live;
  }
  c.ended.notify_all();
}

std::size_t live_cores() {
  std::lock_guard lock(census().mutex);
  return census().live;
}

void stop_every_core() {
  CoreCensus& c = census();
  std::lock_guard lock(c.mutex);
  for (Core* core : c.whole) {
    core->stop_tasks();
    core->net().cut_requests();
  }
}

bool wait_until_every_core_let_go(std::chrono::milliseconds at_most) {
  CoreCensus& c = census();
  std::unique_lock lock(c.mutex);
  return c.ended.wait_for(lock, at_most, [&c] { return c.whole.empty(); });
}

bool wait_until_no_core(std::chrono::milliseconds at_most) {
  CoreCensus& c = census();
  std::unique_lock lock(c.mutex);
  return c.ended.wait_for(lock, at_most, [&c] { return c.live == 0; });
}

Core::Core(Parts parts)
    : config_(std::move(parts.config)),
      store_(std::move(parts.store)),
      net_(std::move(parts.net)),
      clock_skew_(std::move(parts.clock_skew)),
      images_dir_(std::move(parts.images_dir)),
      animations_dir_(std::move(parts.animations_dir)),
      active_scope_(std::move(parts.active_scope)),
      clock_(*parts.clock),
      sleeper_(*parts.sleeper),
      event_log_(std::move(parts.event_log)),
      session_(std::make_unique<session::SessionSlot>()),
      sync_status_(std::make_unique<sync::SyncStatusBoard>()),
      scheduler_(std::make_unique<sync::Scheduler>()),
      publisher_(std::make_unique<sync::EventPublisher>()),
      lan_(std::make_unique<lan::LanSlot>()),
      menu_(std::make_unique<menu::MenuSlot>()),
      cart_(std::make_unique<cart::CartLock>()),
      realtime_(std::make_unique<net::RealtimeState>()),
      settings_fetches_(std::make_unique<session::SettingsFetches>()),
      push_check_(std::make_unique<session::PushCheckSlot>()),
      till_fills_(std::make_unique<ledger_ops::TillFills>()),
      branch_history_(std::make_unique<ledger_ops::BranchHistoryFetches>()),
      locale_(config_.locale),
      reporter_(std::move(parts.reporter)),
      threads_([log = std::weak_ptr<obs::EventLogRing>(event_log_)](std::string_view thread, std::string_view what) {
        if (auto l = log.lock()) l->append("error", std::string(thread) + " stopped: " + std::string(what));
      }) {
  std::lock_guard lock(census().mutex);
  census().whole.push_back(this);
}

Core::~Core() {
  store_->set_note_sink({});  // the store may outlive this core: its notes have no one left to tell
  {
    std::lock_guard lock(census().mutex);
    std::erase(census().whole, this);
  }
  census().ended.notify_all();  // let go: its end has begun
  threads_.stop_all();
  // A ledger in memory ends with its core: the pictures it downloaded into the system's temporary
  // folder (assets::assets_dir) can no longer be named by anything, so they go with it. A file's
  // assets stay beside it. The folder is found by the stored id as it stands, never made here.
  if (config_.db_path.empty()) {
    auto id = store_->kv_get("lan_device_id");
    if (id && *id) {
      if (auto dir = session::temp_assets_dir(**id)) {
        std::error_code ec;
        std::filesystem::remove_all(*dir, ec);
      }
    }
  }
}

bool Core::spawn_task(std::string name, obs::BackgroundThreads::Body body) {
  return threads_.spawn(std::move(name), std::move(body));
}

std::int64_t parse_clock_skew(std::string_view text) { return text::parse_decimal_i64(text).value_or(0); }

std::optional<ActiveScopeView> parse_active_scope(std::string_view text) {
  auto r = json::from_json<ActiveScopeRecord>(text);
  if (!r) return std::nullopt;
  return ActiveScopeView{std::move(r->org_id), std::move(r->branch_id)};
}

std::string ensure_lan_device_id(store::Store& store) {
  if (auto v = store.kv_get("lan_device_id"); v && *v && !(*v)->empty()) return std::move(**v);
  std::string id = Uuid::v4().to_string();
  (void)store.kv_set("lan_device_id", id);
  return id;
}

Result<std::shared_ptr<Core>> core_new(VeltoConfig config, CoreEnv env) {
  const Clock& clock = env.clock != nullptr ? *env.clock : SystemClock::instance();
  Sleeper& sleeper = env.sleeper != nullptr ? *env.sleeper : real_sleeper();

  // The heap a terminal runs with (base/heap.h), before the first large read.
  tune_process_heap();
  // The random source's set-up, here rather than in the first sale's ids.
  crypto::prepare_random_source();

  // 1. The store.
  auto opened = schema::open_store(config.db_path, clock);
  if (!opened) return fail(std::move(opened.error()));
  std::shared_ptr<store::Store> store = std::move(*opened);

  // 2. No cart context survives a restart.
  if (auto ctx = store->kv_get("cart:context"); ctx && *ctx) (void)store->kv_delete("cart:context");

  // 3. A LAN of this machine alone when the environment asks for one (lan_options.h); then crash
  // reporting, when the environment names an endpoint; its thread starts with the core.
  std::optional<lan::LanOptions> lan_options;
  {
    const std::string name(lan::kLanLoopbackPortVariable);
    std::optional<std::string> port;
    if (env.env) {
      port = env.env(name);
    } else if (const char* value = std::getenv(name.c_str())) {
      port = std::string(value);
    }
    if (port) lan_options = lan::loopback_lan_options(*port);
  }
  auto event_log = std::make_shared<obs::EventLogRing>(clock);
  auto reporter = obs::obs_init({.store = store,
                                 .environment = config.environment,
                                 .db_path_length = config.db_path.size(),
                                 .clock = &clock,
                                 .sleeper = &sleeper,
                                 .env = std::move(env.env)});

  // 4. A store written by a newer build works read-only; say so once.
  if (store->future_schema()) {
    obs::report_background_error(
        "store.future_schema", obs::ReportLevel::error,
        "local store is newer than this build (schema " + std::to_string(schema::kLedgerSchemaVersion) + ")");
  }

  // 5. The server clock skew of the last run.
  std::int64_t skew = 0;
  if (auto v = store->kv_get("clock_skew_secs"); v && *v) skew = parse_clock_skew(**v);
  auto clock_skew = std::make_shared<std::atomic<std::int64_t>>(skew);

  // 6. Start-up clean-up.
  (void)store->outbox_purge_dead_held_order_ops();

  // 7. A reconfiguration that the last run started; before the device id, so a wiped terminal
  // starts with the id the wipe stored.
  if (!config.db_path.empty()) handle_pending_reconfigure(*store, config.db_path);

  // 8. The LAN device id.
  std::string device_id = ensure_lan_device_id(*store);

  // 9. The network state.
  auto net = std::make_shared<net::NetState>(config.base_url, clock_skew, std::move(device_id), config.app_version,
                                             clock, std::move(env.net));

  // 10. Folders beside the database (not created here).
  std::optional<std::filesystem::path> images_dir;
  std::optional<std::filesystem::path> animations_dir;
  const std::filesystem::path parent = std::filesystem::path(config.db_path).parent_path();
  if (!parent.empty()) {
    images_dir = parent / "images";
    animations_dir = parent / "animations";
  }

  // 12. The dashboard scope (11, the locale, is the configuration's).
  std::optional<ActiveScopeView> scope;
  if (auto v = store->kv_get("dashboard:active_scope"); v && *v) scope = parse_active_scope(**v);

  // 13. The core.
  Core::Parts parts{std::move(config), std::move(store),          std::move(net),       std::move(clock_skew),
              std::move(images_dir), std::move(animations_dir), std::move(event_log), std::move(reporter),
              std::move(scope),      &clock,                    &sleeper};
  std::shared_ptr<Core> core(new Core(std::move(parts)));
  core->scheduler_->bind(sync::Scheduler::Host{
      .owner = std::weak_ptr<const void>(core),
      .tasks = &core->threads_,
      .sleeper = &sleeper,
      .clock = &clock,
      .session = core->session_.get(),
  });
  core->outbox_drain_ = std::make_unique<sync::OutboxDrain>(sync::OutboxDrain::Host{
      .store = core->store_.get(),
      .net = core->net_.get(),
      .session = core->session_.get(),
      .log = core->event_log_.get(),
      .scheduler = core->scheduler_.get(),
      .clock_skew = core->clock_skew_,
      .db_path = core->config_.db_path,
  });
  core->publisher_->bind(sync::EventPublisher::Host{
      .owner = std::weak_ptr<const void>(core),
      .tasks = &core->threads_,
      .store = core->store_.get(),
      .drain = core->outbox_drain_.get(),
      .lan = core->lan_.get(),
      .clock_skew = core->clock_skew_,
  });
  bind_pull_tasks(*core);
  tell_peers_of_moved_tables(*core);
  if (lan_options) core->lan_->set_options(std::make_shared<const lan::LanOptions>(std::move(*lan_options)));
  if (core->reporter_) (void)core->reporter_->start(core->threads_);

  // 14. The integrity check of a file store.
  if (!core->config_.db_path.empty()) {
    (void)core->spawn_task("velto-integrity", [target = integrity_target(*core), &sleeper](std::stop_token stop) {
      obs::integrity_thread_main(target, sleeper, stop);
    });
  }

  // 15. Held orders that no longer belong on the floor.
  tables::sweep_held_orders(*core->cart_, *core->store_, floor_actor(*core));

  // 16. The one-item indexes of the catalog lists a file store kept from the last run: kept in the
  // store beside the lists by the writer that stored them, and read from there by a screen's first
  // read of an item with no menu built (the item sheet's last configuration). Only lists kept with
  // no index of their text (a store of a build that kept none) are indexed now, off the calling
  // thread, once: the index is kept for the next start. The core joins the thread before its slot
  // goes.
  if (!core->config_.db_path.empty() && !menu::item_indexes_kept(*core->store_)) {
    (void)core->spawn_task("velto-catalog-index", [store = core->store_ptr(), slot = core->menu_.get()](std::stop_token) {
      menu::prepare_item_indexes(*store, slot->item_indexes(), /*only_missing=*/true);
    });
  }
  return core;
}

obs::IntegrityTarget integrity_target(const Core& core) {
  return obs::IntegrityTarget{core.store_ptr(), core.db_path(), core.event_log_ptr(), &core.clock()};
}

// --- accessors ---

std::optional<session::SessionSnapshot> Core::session_snapshot() const { return session_->snapshot(); }

bool Core::is_signed_in() const { return session_->is_signed_in(); }

Result<std::string> Core::session_branch_id() const { return session_->branch_id(); }

std::string Core::lan_device_id() { return ensure_lan_device_id(*store_); }

DateTime Core::now_with_clock_skew() const { return net::now_with_clock_skew(clock_, clock_skew_->load()); }

std::string Core::current_locale() const {
  std::shared_lock lock(locale_mutex_);
  return locale_;
}

void Core::set_locale(std::string locale) {
  std::unique_lock lock(locale_mutex_);
  locale_ = std::move(locale);
}

bool Core::is_rtl() const { return text::is_rtl_locale(current_locale()); }

std::string Core::tr(std::string_view key) const { return text::catalog_lookup(current_locale(), key); }

// --- facades ---

void Core::clear_logs() { event_log_->clear(); }

std::string Core::branch_timezone() { return std::string(print::branch_tz(*store_).name()); }

std::int32_t Core::clock_skew_minutes() const {
  const std::int64_t minutes = clock_skew_->load() / 60;  // toward zero
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(minutes, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace velto
