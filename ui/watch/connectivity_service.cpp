/*
 * Runs each connectivity check as a chain: probe() asks the core, after_probe() takes the answer
 * and asks for a refresh, after_refresh() settles the link state, and schedule() may set a timer
 * that leads back to probe(). checking_ stays set along the chain, so a trigger in between starts
 * no second check. Callbacks may dispose the service, which is why disposed_ is tested again after
 * them. The notifier stands apart and only copies the core's status on a pulse.
 */
#include "watch/connectivity_service.h"

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;
using core_bridge::Reply;

ConnectivityService::ConnectivityService(frame::TimerSource& timers, core_bridge::CoreHandle core,
                                         frame::Connectivity& connectivity, Actions actions, QObject* parent)
    : QObject(parent),
      timers_(timers),
      core_(std::move(core)),
      connectivity_(&connectivity),
      actions_(std::move(actions)) {}

ConnectivityService::~ConnectivityService() { dispose(); }

void ConnectivityService::start() {
  if (disposed_ || started_) return;
  started_ = true;
  lifecycle_ =
      std::make_unique<LifecycleObserver>([this](AppLifecycle state) { did_change_app_lifecycle_state(state); });
  if (connectivity_) {
    changes_ = connect(connectivity_, &frame::Connectivity::changed, this, &ConnectivityService::network_changed);
  }
  probe(true);
}

void ConnectivityService::network_changed() {
  if (disposed_) return;
  if (actions_.on_network_event) actions_.on_network_event();
  probe(true);
}

void ConnectivityService::did_change_app_lifecycle_state(AppLifecycle state) {
  if (state == AppLifecycle::resumed) network_changed();
}

void ConnectivityService::refresh() { probe(false); }

void ConnectivityService::probe(bool forced) {
  if (disposed_) return;
  const std::int64_t now = timers_.now_ms();
  // With the last probe at 10000 ms, an unforced one at 12999 is dropped and one at 13000 runs.
  if (!forced && last_probe_ms_ && now - *last_probe_ms_ < kDebounce.count()) return;
  last_probe_ms_ = now;
  if (checking_) return;
  checking_ = true;
  // Kept for both steps, because after_probe() may set online_ before after_refresh() has to know
  // the state the check began with.
  const bool earlier = online_;
  // The reply may come after the service is destroyed; the pointer is then null and the reply is
  // ignored.
  QPointer<ConnectivityService> self(this);
  frame::when(api::probe_connectivity(core_), [self, earlier](const Reply<bool>& r) {
    if (self) self->after_probe(earlier, r.ok() && r.value());
  });
}

void ConnectivityService::after_probe(bool earlier_online, bool probed) {
  if (disposed_) {
    checking_ = false;
    return;
  }
  if (probed) {
    online_ = true;
    if (actions_.on_probed) actions_.on_probed();
    if (!earlier_online && actions_.on_back_online) actions_.on_back_online();
    if (disposed_) {
      checking_ = false;
      return;
    }
  }
  QPointer<ConnectivityService> self(this);
  frame::when(api::refresh_connectivity(core_), [self, earlier_online, probed](const Reply<bool>& r) {
    if (self) self->after_refresh(earlier_online, probed, r.ok() && r.value());
  });
}

void ConnectivityService::after_refresh(bool earlier_online, bool probed, bool online) {
  checking_ = false;
  online_ = online;
  if (disposed_) return;
  if (actions_.on_probed) actions_.on_probed();
  if (disposed_) return;
  // When the probe said true, after_probe() has already reported the return, so !probed prevents a
  // second report.
  if (!earlier_online && online_ && !probed && actions_.on_back_online) actions_.on_back_online();
  if (disposed_) return;
  schedule();
}

void ConnectivityService::schedule() {
  timers_.cancel(timer_);
  timer_ = 0;
  std::uint32_t unsent = 0;
  // Either source is enough to count as offline. If the status read fails, unsent stays 0 and only
  // the check's own result can set a timer.
  bool known_offline = !online_;
  if (auto status = api::sync_status(core_); status.ok()) {
    unsent = status.value().pending_count + status.value().dead_count;
    known_offline = known_offline || !status.value().online;
  }
  if (known_offline) {
    start_timer(kOfflineEvery);
  } else if (unsent > 0) {
    start_timer(kPendingEvery);
  }
}

void ConnectivityService::status_moved() {
  // A 20 s probe already due is kept, since restarting it on each move would push it back; a 60 s
  // one is replaced. A running check sets its own timer when it ends.
  if (disposed_ || !started_ || checking_ || (timer_ != 0 && timer_every_ == kOfflineEvery)) return;
  const auto status = api::sync_status(core_);
  if (!status.ok() || status.value().online) return;
  timers_.cancel(timer_);
  start_timer(kOfflineEvery);
}

void ConnectivityService::start_timer(std::chrono::milliseconds every) {
  timer_every_ = every;
  timer_ = timers_.start(this, every, [this] {
    // This timer has fired, so its id is dropped before the new check begins.
    timer_ = 0;
    probe(true);
  });
}

void ConnectivityService::dispose() {
  disposed_ = true;
  if (lifecycle_) lifecycle_->detach();
  disconnect(changes_);
  timers_.cancel(timer_);
  timer_ = 0;
}

ConnectivityNotifier::ConnectivityNotifier(core_bridge::CoreHandle core, frame::TickNotifier& pulse, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  connect(&pulse, &frame::TickNotifier::changed, this, &ConnectivityNotifier::refresh);
  refresh();
}

void ConnectivityNotifier::refresh() {
  auto status = api::sync_status(core_);
  // A failed read leaves before its value is used, and an unchanged state emits nothing.
  if (!status.ok() || status.value().online == online_) return;
  online_ = status.value().online;
  emit changed();
}

}  // namespace velto::ui::watch
