/*
 * Turns the core's sync status and clock skew into one snapshot that QML reads through properties.
 * Ticks and a self-renewing timer both lead to refresh(), which reads the core, builds a whole new
 * snapshot and hands it to publish(). The setters take the same last step with a copy of the
 * current snapshot and one field changed, so a single comparison decides whether changed() goes
 * out.
 */
#include "shell/outbox_notifier.h"

#include <chrono>
#include <cstdlib>

#include "core_bridge/gen/stubs.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::shell {

namespace api = core_bridge::api;

namespace {
constexpr std::chrono::milliseconds kOutboxPoll{10000};
}

OutboxSnapshot outbox_snapshot_from(const core_bridge::SyncStatusView& status, int clock_skew_minutes) {
  OutboxSnapshot s;
  // The order of the tests matters: with 2 dead, 5 pending and no connection, the result is stuck
  // with a count of 2, and the 5 pending do not show.
  if (status.dead_count > 0) {
    s.state = OutboxState::stuck;
    s.count = static_cast<int>(status.dead_count);
  } else if (!status.online) {
    s.state = OutboxState::offline;
    s.count = static_cast<int>(status.pending_count);
  } else if (status.pending_count < 1) {
    s.state = OutboxState::synced;
    s.count = 0;
  } else {
    s.state = OutboxState::queued;
    s.count = static_cast<int>(status.pending_count);
  }
  // Kept apart from the state, since a stuck outbox hides whether the connection is up.
  s.online = status.online;
  s.auth_paused = status.auth_paused;
  s.clock_skew_minutes = clock_skew_minutes;
  s.freshness_key = status.freshness.text_key;
  return s;
}

QString outbox_state_name(OutboxState state) {
  switch (state) {
    case OutboxState::synced: return QStringLiteral("synced");
    case OutboxState::queued: return QStringLiteral("queued");
    case OutboxState::offline: return QStringLiteral("offline");
    case OutboxState::stuck: return QStringLiteral("stuck");
  }
  return QStringLiteral("synced");
}

QString outbox_label_key(OutboxState state) {
  switch (state) {
    case OutboxState::synced: return QStringLiteral("chrome.online");
    case OutboxState::queued: return QStringLiteral("chrome.queued");
    case OutboxState::offline: return QStringLiteral("chrome.offline");
    case OutboxState::stuck: return QStringLiteral("chrome.stuck");
  }
  return QStringLiteral("chrome.online");
}

// A skew of 4 or -4 shows nothing; 5 or -5 shows the banner.
bool shows_clock_banner(int clock_skew_minutes) { return std::abs(clock_skew_minutes) > 4; }

OutboxNotifier::OutboxNotifier(QObject* parent) : QObject(parent) {}

OutboxNotifier::OutboxNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, frame::TimerSource* timers,
                               QObject* parent)
    : QObject(parent), core_(std::move(core)), timers_(timers) {
  if (shared != nullptr) {
    auto* t = shared->ticks();
    for (frame::TickNotifier* tick : {shared->connectivity_pulse(), t->ticket(), t->delivery(), t->kitchen(),
                                      t->floor(), t->sync(), t->drawer()}) {
      connect(tick, &frame::TickNotifier::changed, this, &OutboxNotifier::refresh);
    }
  }
  // Nothing is read here: the snapshot keeps its defaults (synced, online) until the first tick or
  // poll.
  schedule_poll();
}

void OutboxNotifier::schedule_poll() {
  if (timers_ == nullptr) return;
  timers_->start(this, kOutboxPoll, [this] {
    refresh();
    // Armed again whatever refresh() did, so a failed read does not end the polling.
    schedule_poll();
  });
}

void OutboxNotifier::refresh() {
  if (!core_) return;
  auto status = api::sync_status(*core_);
  if (!status.ok()) return;
  auto skew = api::clock_skew_minutes(*core_);
  // A skew that does not read leaves the one known before.
  publish(outbox_snapshot_from(status.value(), skew.ok() ? skew.value() : snapshot_.clock_skew_minutes));
}

void OutboxNotifier::publish(OutboxSnapshot next) {
  if (next == snapshot_) return;
  // Stored before the signal, so that slots reading the properties see the new values.
  snapshot_ = std::move(next);
  emit changed();
}

void OutboxNotifier::set_state(const QString& name) {
  OutboxSnapshot next = snapshot_;
  for (OutboxState s : {OutboxState::synced, OutboxState::queued, OutboxState::offline, OutboxState::stuck}) {
    // An unknown name matches nothing, so the state stays and no signal follows. The count is left
    // alone too.
    if (outbox_state_name(s) == name) next.state = s;
  }
  publish(next);
}

void OutboxNotifier::set_count(int count) {
  OutboxSnapshot next = snapshot_;
  next.count = count;
  publish(next);
}

void OutboxNotifier::set_online(bool online) {
  OutboxSnapshot next = snapshot_;
  next.online = online;
  publish(next);
}

void OutboxNotifier::set_auth_paused(bool paused) {
  OutboxSnapshot next = snapshot_;
  next.auth_paused = paused;
  publish(next);
}

void OutboxNotifier::set_clock_skew_minutes(int minutes) {
  OutboxSnapshot next = snapshot_;
  next.clock_skew_minutes = minutes;
  publish(next);
}

void OutboxNotifier::set_freshness_key(const QString& key) {
  OutboxSnapshot next = snapshot_;
  // An empty key is stored as no key, so clearing an absent notice compares equal and stays
  // silent.
  next.freshness_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  publish(next);
}

}  // namespace velto::ui::shell
