// Core: the one core object per process, the composition root that owns the area objects, and
// its construction from a VeltoConfig.
//
// core_new opens the store (read-only, with a "store.future_schema" report, when the file is
// newer than this build), clears the cart context, reads the clock skew, purges dead held-order
// commands, carries out a pending reconfiguration wipe (marker file beside the database), makes
// or reads the LAN device id, builds the network state, reads the dashboard scope, starts the
// integrity check thread for a file store, sweeps stale held orders and, for a file store, indexes
// the kept catalog lists for one-item reads on a thread of its own. Only an unopenable store
// fails it; everything else falls back to its default.
//
// Time and waits come from CoreEnv (the system clock and real sleeps unless a test gives its
// manual ones); nothing in the core reads the system clock directly. The clock and sleeper must
// outlive the core. Background threads hold only weak references and are stopped and joined when
// the core goes.
//
// Area functions take the narrowest thing they need (the store, the clock, an area object); the
// Core itself is passed only at start and at the bridge boundary. Every area object below
// provides its own synchronisation; the core hands out references that live as long as it does.
// The core holds them through declarations only, so this header stays small: a file that uses
// an area object includes that area's header.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/clock.h"
#include "core/net/net_state.h"
#include "core/obs/background.h"
#include "core/obs/report.h"

// The area objects are held through these declarations; a file that uses one includes its area's
// header itself.
namespace velto::store {
class Store;
}  // namespace velto::store
namespace velto::session {
class PushCheckSlot;
class SessionSlot;
class SettingsFetches;
struct SessionSnapshot;
}  // namespace velto::session
namespace velto::obs {
class EventLogRing;
class CrashReporter;
struct IntegrityTarget;
}  // namespace velto::obs
namespace velto::sync {
class SyncStatusBoard;
class Scheduler;
class OutboxDrain;
class EventPublisher;
}  // namespace velto::sync
namespace velto::lan {
class LanSlot;
}  // namespace velto::lan
namespace velto::menu {
class MenuSlot;
}  // namespace velto::menu
namespace velto::cart {
class CartLock;
}  // namespace velto::cart
namespace velto::net {
class RealtimeState;
}  // namespace velto::net
namespace velto::ledger_ops {
class TillFills;
class BranchHistoryFetches;
}  // namespace velto::ledger_ops

namespace velto {

struct VeltoConfig {
  std::string base_url;
  std::string environment;
  std::string db_path;  // empty: a store in memory
  std::string locale;
  std::optional<std::string> app_version;
};

struct CoreEnv {
  const Clock* clock = nullptr;  // null: the system clock
  Sleeper* sleeper = nullptr;    // null: real sleeps
  obs::EnvLookup env;            // empty: the process environment (VELTO_SENTRY_DSN)
  net::NetOptions net;           // the network clients' time limits
};

// The organisation and branch the dashboard views are scoped to (kv "dashboard:active_scope").
struct ActiveScopeView {
  std::optional<std::string> org_id;
  std::optional<std::string> branch_id;

  bool operator==(const ActiveScopeView&) const = default;
};

class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core();

  // --- constant after construction ---
  const VeltoConfig& config() const { return config_; }
  std::string db_path() const { return config_.db_path; }
  std::string base_url() const { return config_.base_url; }
  store::Store& store() const { return *store_; }
  const std::shared_ptr<store::Store>& store_ptr() const { return store_; }
  net::NetState& net() const { return *net_; }
  const std::shared_ptr<net::NetState>& net_ptr() const { return net_; }
  // Seconds added to the local clock, shared with the network state that keeps it current.
  const std::shared_ptr<std::atomic<std::int64_t>>& clock_skew() const { return clock_skew_; }
  const Clock& clock() const { return clock_; }
  Sleeper& sleeper() const { return sleeper_; }
  const std::optional<std::filesystem::path>& images_dir() const { return images_dir_; }
  const std::optional<std::filesystem::path>& animations_dir() const { return animations_dir_; }
  const std::optional<ActiveScopeView>& active_scope() const { return active_scope_; }
  std::weak_ptr<Core> self_ref() { return weak_from_this(); }

  // --- area objects; each provides its own synchronisation ---
  session::SessionSlot& session() { return *session_; }
  const session::SessionSlot& session() const { return *session_; }
  obs::EventLogRing& event_log() const { return *event_log_; }
  const std::shared_ptr<obs::EventLogRing>& event_log_ptr() const { return event_log_; }
  sync::SyncStatusBoard& sync_status() { return *sync_status_; }
  sync::Scheduler& scheduler() { return *scheduler_; }
  // The outbox drain; the scheduler's flush_outbox runs it.
  sync::OutboxDrain& outbox_drain() { return *outbox_drain_; }
  // The event publisher: a drain after a local command, then its LAN announcements.
  sync::EventPublisher& publisher() { return *publisher_; }
  // The running LAN service (empty until the LAN starts).
  lan::LanSlot& lan() { return *lan_; }
  // The shared menu of the display locale (the menu bindings build and hand it out).
  menu::MenuSlot& menu() { return *menu_; }
  cart::CartLock& cart() { return *cart_; }
  net::RealtimeState& realtime() { return *realtime_; }
  const net::RealtimeState& realtime() const { return *realtime_; }
  // The settings whose one fetch has started (the settings bindings start it).
  session::SettingsFetches& settings_fetches() { return *settings_fetches_; }
  // The last "Push now" of the reconfiguration panel (none since start or a reconfiguration).
  session::PushCheckSlot& push_check() { return *push_check_; }
  // The till history fills of this process (the till bindings run them).
  ledger_ops::TillFills& till_fills() { return *till_fills_; }
  // The branches whose till fetch has started in this process.
  ledger_ops::BranchHistoryFetches& branch_history() { return *branch_history_; }

  // --- accessors ---
  std::optional<session::SessionSnapshot> session_snapshot() const;
  bool is_signed_in() const;
  // The signed-in session's branch: unauthenticated "not signed in" without a session,
  // validation branch_id "session has no branch" when it has none.
  Result<std::string> session_branch_id() const;
  // kv "lan_device_id", made (random, version 4) and stored when missing or empty.
  std::string lan_device_id();
  // The current UTC time plus the server clock skew.
  DateTime now_with_clock_skew() const;
  // The UI's language tag, behind its own lock held only to copy or swap it; `set_locale` takes
  // any tag unchecked (a tag that is not Arabic reads as English).
  std::string current_locale() const;
  void set_locale(std::string locale);
  bool is_rtl() const;
  // The catalog text of `key` in the current locale (core/text/catalog.h).
  std::string tr(std::string_view key) const;
  // Runs `body` on a named background thread of this core; it is stopped and joined when the
  // core goes, and an exception it throws ends only that thread (noted in the event log). The
  // body must hold the core only weakly while it waits. False when no thread could be started.
  bool spawn_task(std::string name, obs::BackgroundThreads::Body body);
  // Asks every task of this core to stop at its next wait, joining none (the core's end joins them),
  // and marks the core as ending: work that only readers of the core would use (a menu's build,
  // for a task or for a call still running) leaves at its next step (ending()).
  void stop_tasks() {
    ending_.request_stop();
    threads_.request_stop_all();
  }
  // Asked once stop_tasks was: the core is ending.
  std::stop_token ending() const { return ending_.get_token(); }
  // The threads spawn_task starts, for the areas below the root that start the core's tasks
  // themselves (the event publisher, the bounded flush).
  obs::BackgroundThreads& tasks() { return threads_; }

  // --- facades of bridge calls ---
  // Money, times and durations are formatted by core/print with current_locale().
  void clear_logs();
  std::string branch_timezone();
  std::int32_t clock_skew_minutes() const;

 private:
  friend Result<std::shared_ptr<Core>> core_new(VeltoConfig config, CoreEnv env);
  struct Parts;
  explicit Core(Parts parts);

  // Counts this core among the live ones from its first member to its last: declared first, so it
  // goes after every other member (the store closed, the threads joined).
  struct LiveMark {
    LiveMark();
    ~LiveMark();
    LiveMark(const LiveMark&) = delete;
    LiveMark& operator=(const LiveMark&) = delete;
  };
  const LiveMark live_mark_;

  // Constant after construction.
  const VeltoConfig config_;
  const std::shared_ptr<store::Store> store_;
  const std::shared_ptr<net::NetState> net_;  // provides its own synchronisation
  const std::shared_ptr<std::atomic<std::int64_t>> clock_skew_;  // seconds added to the local clock
  const std::optional<std::filesystem::path> images_dir_;
  const std::optional<std::filesystem::path> animations_dir_;
  const std::optional<ActiveScopeView> active_scope_;
  const Clock& clock_;
  Sleeper& sleeper_;
  const std::shared_ptr<obs::EventLogRing> event_log_;  // shared with the tasks that log

  // Area objects: each provides its own synchronisation. Made by the constructor and never
  // replaced (the drain by core_new, before anything else can reach it).
  const std::unique_ptr<session::SessionSlot> session_;
  const std::unique_ptr<sync::SyncStatusBoard> sync_status_;
  const std::unique_ptr<sync::Scheduler> scheduler_;
  std::unique_ptr<sync::OutboxDrain> outbox_drain_;
  const std::unique_ptr<sync::EventPublisher> publisher_;
  const std::unique_ptr<lan::LanSlot> lan_;
  const std::unique_ptr<menu::MenuSlot> menu_;
  const std::unique_ptr<cart::CartLock> cart_;
  const std::unique_ptr<net::RealtimeState> realtime_;
  const std::unique_ptr<session::SettingsFetches> settings_fetches_;
  const std::unique_ptr<session::PushCheckSlot> push_check_;
  const std::unique_ptr<ledger_ops::TillFills> till_fills_;
  const std::unique_ptr<ledger_ops::BranchHistoryFetches> branch_history_;

  std::stop_source ending_;  // asked by stop_tasks

  mutable std::shared_mutex locale_mutex_;
  std::string locale_;  // GUARDED_BY(locale_mutex_)

  std::shared_ptr<obs::CrashReporter> reporter_;  // null unless this core set reporting up
  obs::BackgroundThreads threads_;                // last: stopped and joined first when the core goes
};

Result<std::shared_ptr<Core>> core_new(VeltoConfig config, CoreEnv env = {});

// The cores of this process made and not yet wholly gone: a core counts until its last member
// went, its store closed and its threads joined, on whichever thread let go of it last.
std::size_t live_cores();
// As the process ends: every core of the process, whatever holds it, asked to stop its tasks and
// its requests to the service cut (net::NetState::cut_requests: those in flight end, later ones
// fail at once), so a core held by a call or a task waiting on a silent service goes at once.
void stop_every_core();
// Waits until every core has been let go by what held it (a call, a task), so that each has begun
// its end (its tasks joined, its store closed), at most `at_most`; whether every one has.
bool wait_until_every_core_let_go(std::chrono::milliseconds at_most);
// Waits until no core lives, at most `at_most`; whether none does.
bool wait_until_no_core(std::chrono::milliseconds at_most);

// The decision core_new and Core::lan_device_id share: kv "lan_device_id" when present and not
// empty, else a new random id that is stored (a failed store is ignored).
std::string ensure_lan_device_id(store::Store& store);

// kv "clock_skew_secs" as written: an optional sign and ASCII digits only, within int64; else 0.
std::int64_t parse_clock_skew(std::string_view text);

// kv "dashboard:active_scope" as JSON (object or positional array); none when it does not read.
std::optional<ActiveScopeView> parse_active_scope(std::string_view text);

// What the store's integrity check of this core works on.
obs::IntegrityTarget integrity_target(const Core& core);

}  // namespace velto
