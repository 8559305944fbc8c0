// Core: the one core object per process, and its construction from a VeltoConfig.
//
// core_new opens the store (read-only, with a "store.future_schema" report, when the file is
// newer than this build), clears the cart context, reads the clock skew, purges dead held-order
// commands, carries out a pending reconfiguration wipe (marker file beside the database), makes
// or reads the LAN device id, builds the network state, reads the dashboard scope, starts the
// integrity check thread for a file store and sweeps stale held orders. Only an unopenable store
// or an unbuildable network state fail it; everything else falls back to its default.
//
// Time and waits come from CoreEnv (the system clock and real sleeps unless a test gives its
// manual ones); nothing in the core reads the system clock directly. The clock and sleeper must
// outlive the core. Background threads hold only weak references and are stopped and joined when
// the core goes.
//
// The fields below are the state that the core's areas share; each says what guards it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/clock.h"
#include "core/menu/catalog_view.h"
#include "core/net/net_state.h"
#include "core/net/realtime.h"
#include "core/obs/background.h"
#include "core/obs/report.h"
#include "core/obs/reporter.h"
#include "core/print/time_format.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/event_log.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"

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
  EnvLookup env;                 // empty: the process environment (VELTO_SENTRY_DSN)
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

  // --- accessors ---
  std::optional<SessionSnapshot> session_snapshot() const;
  bool is_signed_in() const;
  // The signed-in session's branch: unauthenticated "not signed in" without a session,
  // validation branch_id "session has no branch" when it has none.
  Result<std::string> session_branch_id() const;
  // kv "lan_device_id", made (random, version 4) and stored when missing or empty.
  std::string lan_device_id();
  // The current UTC time plus the server clock skew.
  DateTime now_with_clock_skew() const;
  std::string current_locale() const;
  void set_locale(std::string locale);
  bool is_rtl() const;
  std::string db_path() const { return config.db_path; }
  std::string base_url() const { return config.base_url; }
  std::weak_ptr<Core> self_ref() { return weak_from_this(); }
  const Clock& clock() const { return clock_; }
  Sleeper& sleeper() const { return sleeper_; }
  // Runs `body` on a named background thread of this core; it is stopped and joined when the
  // core goes, and an exception it throws ends only that thread (noted in the event log). The
  // body must hold the core only weakly while it waits. False when no thread could be started.
  bool spawn_task(std::string name, BackgroundThreads::Body body);

  // --- facades of bridge calls ---
  void clear_logs();
  std::string format_time(std::string_view stamp, TimeStyle style);
  std::string format_money(std::int64_t amount_minor, std::string_view currency_code, bool plus_sign) const;
  std::string currency_label(std::string_view currency_code) const;
  // Compact elapsed time of a number of seconds ("2h 05m").
  std::string format_elapsed(std::int64_t seconds) const;
  std::string branch_timezone();
  std::int32_t clock_skew_minutes() const;

  // --- shared state ---
  const VeltoConfig config;
  const std::shared_ptr<Store> store;
  NetState net;
  const std::shared_ptr<std::atomic<std::int64_t>> clock_skew;  // seconds added to the local clock
  const std::optional<std::filesystem::path> images_dir;
  const std::optional<std::filesystem::path> animations_dir;

  mutable std::shared_mutex session_mutex;  // guards `session`
  std::optional<SessionState> session;

  std::mutex catalog_view_mutex;  // guards `catalog_view`
  std::shared_ptr<const CatalogView> catalog_view;

  const std::shared_ptr<EventLogRing> event_log;  // has its own mutex

  std::mutex realtime_mutex;  // guards `realtime`
  std::optional<RealtimeHandle> realtime;
  std::mutex realtime_restart_mutex;

  mutable std::shared_mutex active_scope_mutex;  // guards `active_scope`
  std::optional<ActiveScopeView> active_scope;

  std::mutex sync_status_mutex;  // guards `sync_status`
  SyncStatus sync_status;

  // The sync a till opening started. Lock order: this mutex before the store lock, never after.
  std::mutex till_open_sync_mutex;  // guards `till_open_sync`
  TillOpenSyncRecord till_open_sync;

  std::mutex cart_lock;  // serialises cart and held-order operations

  std::atomic<bool> reauth_needed{false};
  std::atomic<std::uint32_t> offline_count{0};
  std::atomic<std::uint64_t> flush_count{0};
  SchedulerState scheduler;

  std::mutex lan_status_mutex;  // guards `lan_status`
  std::optional<std::string> lan_status;
  std::mutex session_restore_mutex;  // guards `session_restore_slot`
  std::optional<std::string> session_restore_slot;

 private:
  friend Result<std::shared_ptr<Core>> core_new(VeltoConfig config, CoreEnv env);
  struct Parts;
  explicit Core(Parts parts);

  const Clock& clock_;
  Sleeper& sleeper_;
  mutable std::shared_mutex locale_mutex_;
  std::string locale_;
  std::shared_ptr<CrashReporter> reporter_;  // null unless this core set reporting up
  BackgroundThreads threads_;  // last: stopped and joined first when the core goes
};

Result<std::shared_ptr<Core>> core_new(VeltoConfig config, CoreEnv env = {});

// The decision core_new and Core::lan_device_id share: kv "lan_device_id" when present and not
// empty, else a new random id that is stored (a failed store is ignored).
std::string ensure_lan_device_id(Store& store);

// kv "clock_skew_secs" as written: an optional sign and ASCII digits only, within int64; else 0.
std::int64_t parse_clock_skew(std::string_view text);

// kv "dashboard:active_scope" as JSON (object or positional array); none when it does not read.
std::optional<ActiveScopeView> parse_active_scope(std::string_view text);

}  // namespace velto
