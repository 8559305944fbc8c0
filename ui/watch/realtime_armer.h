// RealtimeArmer: keeps a signed-in terminal's background links in line with its session. It owns
// the change-stream watcher (view ticks), the LAN start retrier and the DNS-SD announcer, the
// background gate and the resume re-read, and the core's realtime session, whose connection
// changes go to `realtimeConnected` and whose alert commands go to the alert slot.
//
// `call` (the re-arm): the change watcher starts; without a signed-in session the realtime
// session is stopped and dropped, the LAN retry and DNS-SD stop; with one, the LAN is kicked and a
// realtime session started unless one runs or is starting (a failed start is forgotten; the next
// `call` tries again).
//
// Guarantees:
//   - A realtime session is never dropped while running: re-arming without a session, a pause
//     (the gate) and `dispose` ask the core to stop it (unsubscribe_realtime) and cancel both its
//     streams. A start that completes after such a stop is stopped at once, not kept.
//   - The gate suspends once per pause and re-arms once per resume (a resume without a pause does
//     nothing); a resume re-reads the main views at most every 15 s.
//   - After `dispose` (or destruction) nothing is called and no timer of the armer is pending.
//     The ready scope disposes the armer of a scope before the next scope arms its own: the core
//     holds one realtime subscription, which the old armer's stop would take from the new one.
// GUI thread only; timers through the TimerSource.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/streams.h"
#include "frame/native_services.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "watch/app_lifecycle.h"
#include "watch/lan_bonjour.h"
#include "watch/lan_retrier.h"
#include "watch/table_change_watcher.h"

namespace velto::ui::watch {

// Suspends on a pause, resumes on the return.
class BackgroundRealtimeGate : public QObject {
  Q_OBJECT
 public:
  BackgroundRealtimeGate(std::function<void()> suspend, std::function<void()> resume, QObject* parent = nullptr);
  void did_change_app_lifecycle_state(AppLifecycle state);
  void detach();
  bool backgrounded() const { return backgrounded_; }

 private:
  const std::function<void()> suspend_;
  const std::function<void()> resume_;
  bool backgrounded_ = false;
  LifecycleObserver lifecycle_;
};

// The re-read after a return, at most every 15 s.
class ResumeReread {
 public:
  static constexpr std::chrono::milliseconds kMinInterval{15000};
  ResumeReread(const frame::TimerSource& clock, std::function<void()> reread)
      : clock_(clock), reread_(std::move(reread)) {}
  // True when it re-read.
  bool resumed();

 private:
  const frame::TimerSource& clock_;
  const std::function<void()> reread_;
  std::optional<std::int64_t> last_ms_;
};

class RealtimeArmer : public QObject {
  Q_OBJECT
 public:
  RealtimeArmer(frame::SharedState& shared, frame::TimerSource& timers, core_bridge::CoreHandle core,
                frame::DnsSd& dns_sd, QObject* parent = nullptr);
  ~RealtimeArmer() override;

  void call();
  void dispose();

  bool has_realtime_session() const { return session_ != nullptr; }
  BackgroundRealtimeGate& gate() { return gate_; }
  TableChangeWatcher& tables() { return tables_; }
  LanRetrier& lan() { return lan_; }
  LanBonjour& bonjour() { return bonjour_; }

 private:
  bool signed_in() const;
  void start_realtime();
  void adopt(std::shared_ptr<core_bridge::RealtimeSession> session);
  void stop_realtime();
  void retire(std::shared_ptr<core_bridge::RealtimeSession> session);
  void suspend();

  frame::SharedState& shared_;
  const core_bridge::CoreHandle core_;
  TableChangeWatcher tables_;
  LanBonjour bonjour_;
  LanRetrier lan_;
  ResumeReread reread_;
  BackgroundRealtimeGate gate_;
  std::shared_ptr<core_bridge::RealtimeSession> session_;
  bool starting_ = false;
  // Moves on every stop: a start begun before it is stopped when it completes.
  std::uint64_t epoch_ = 0;
  bool disposed_ = false;
};

}  // namespace velto::ui::watch
