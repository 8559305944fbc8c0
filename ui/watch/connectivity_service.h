// ConnectivityService: asks the core to probe the cloud service when the ready scope starts, when
// the system reports a network change, on return to the foreground, when a call failed for lack
// of a network (`refresh`), and on its own timer while the terminal is offline or has unsent work.
// ConnectivityNotifier: the link as screens see it (`ConnectivitySignal`), re-read on every pulse.
//
// A check: probe_connectivity (a failure counts as false); when it said true, online, on-probed,
// and on-back-online when the link was down before the check. Then refresh_connectivity (a
// failure counts as false) gives the link state; on-probed again, and on-back-online when the
// link was down before, is up now and the probe had said false. Then the next forced probe:
//
// | After the check                                  | Next probe |
// |--------------------------------------------------|------------|
// | offline (by the check, or by the core's status)  | 20 s       |
// | online, pending or dead outbox items             | 60 s       |
// | online, nothing to send (or status fails)        | none       |
//
// The core also finds itself offline between checks (a pull or a send that met no answer): told
// that its status moved (`status_moved`), a terminal the core counts offline is probed 20 s later
// (sooner than the 60 s of unsent work, and where no probe was due at all).
//
// Guarantees:
//   - At most one check runs; a probe asked for meanwhile is dropped (the running check's timer
//     carries on). An unforced probe (`refresh`) within 3 s of the last probe's start is dropped.
//   - on-back-online runs at most once per check, only on the change from offline to online.
//   - After `dispose` (or destruction) a check in flight finishes its call and changes nothing;
//     no timer is pending.
// Nothing here is ever shown as an error. GUI thread only; timers through the TimerSource.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "frame/native_services.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "watch/app_lifecycle.h"

namespace velto::ui::watch {

class ConnectivityService : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDebounce{3000};
  static constexpr std::chrono::milliseconds kOfflineEvery{20000};
  static constexpr std::chrono::milliseconds kPendingEvery{60000};

  struct Actions {
    std::function<void()> on_network_event;
    std::function<void()> on_probed;
    std::function<void()> on_back_online;
  };
  ConnectivityService(frame::TimerSource& timers, core_bridge::CoreHandle core, frame::Connectivity& connectivity,
                      Actions actions, QObject* parent = nullptr);
  ~ConnectivityService() override;

  void start();
  // An unforced probe.
  void refresh();
  // The core's sync status may have moved (its "sync" or "outbox" views changed): when it says
  // offline and no 20 s probe is due, one is.
  void status_moved();
  void dispose();
  void did_change_app_lifecycle_state(AppLifecycle state);

  bool online() const { return online_; }
  bool checking() const { return checking_; }
  bool probe_scheduled() const { return timer_ != 0; }

 private:
  void network_changed();
  void probe(bool forced);
  void after_probe(bool earlier_online, bool probed);
  void after_refresh(bool earlier_online, bool probed, bool online);
  void schedule();
  void start_timer(std::chrono::milliseconds every);

  frame::TimerSource& timers_;
  const core_bridge::CoreHandle core_;
  QPointer<frame::Connectivity> connectivity_;
  const Actions actions_;
  std::unique_ptr<LifecycleObserver> lifecycle_;  // from start() on
  QMetaObject::Connection changes_;
  std::uint64_t timer_ = 0;
  std::chrono::milliseconds timer_every_{0};  // the pending timer's wait
  bool checking_ = false;
  bool online_ = true;
  bool disposed_ = false;
  bool started_ = false;
  std::optional<std::int64_t> last_probe_ms_;
};

// The link for screens: online from sync_status, re-read on every connectivity pulse; a failed
// read keeps the last state (online at first).
class ConnectivityNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // Whether the core last reported itself online; true at first, and a failed read keeps the last answer.
  Q_PROPERTY(bool online READ online NOTIFY changed)
 public:
  ConnectivityNotifier(core_bridge::CoreHandle core, frame::TickNotifier& pulse, QObject* parent = nullptr);
  bool online() const { return online_; }
  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  const core_bridge::CoreHandle core_;
  bool online_ = true;
};

}  // namespace velto::ui::watch
