/*
 * Runs one-shot callbacks after a delay, either on real QTimers or on a clock that stands still
 * until it is advanced. Both sources number their timers upwards from 1, keep them in a map by id,
 * and hold the owner through a QPointer, so a callback whose owner is gone is dropped. The
 * deferred step uses neither: it is posted to the owner's event queue.
 */
#include "frame/timer_source.h"

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <limits>
#include <utility>

namespace velto::ui::frame {

void defer(QObject* owner, std::function<void()> fire) {
  QMetaObject::invokeMethod(owner, std::move(fire), Qt::QueuedConnection);
}

QtTimerSource::QtTimerSource(QObject* parent) : TimerSource(parent) { clock_.start(); }

std::uint64_t QtTimerSource::start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> fire) {
  const std::uint64_t id = next_id_++;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QPointer<QObject> guard(owner);
  connect(timer, &QTimer::timeout, this, [this, id, timer, guard, fire = std::move(fire)] {
    // Forgotten before fire runs, so a callback that cancels its own id finds nothing. The timer
    // is still emitting its signal here, hence deleteLater rather than delete.
    live_.erase(id);
    timer->deleteLater();
    if (guard) fire();
  });
  live_.emplace(id, timer);
  timer->start(static_cast<int>(std::min<std::int64_t>(delay.count(), std::numeric_limits<int>::max())));
  return id;
}

void QtTimerSource::cancel(std::uint64_t id) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  static_cast<QTimer*>(it->second)->stop();
  it->second->deleteLater();
  live_.erase(it);
}

std::int64_t QtTimerSource::now_ms() const { return clock_.elapsed(); }

std::int64_t steady_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint64_t ManualTimerSource::start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> fire) {
  const std::uint64_t id = next_id_++;
  entries_.emplace(id, Entry{now_ms_ + std::max<std::int64_t>(0, delay.count()), QPointer<QObject>(owner), std::move(fire)});
  return id;
}

void ManualTimerSource::cancel(std::uint64_t id) { entries_.erase(id); }

void ManualTimerSource::advance(std::chrono::milliseconds by) {
  const std::int64_t until = now_ms_ + std::max<std::int64_t>(0, by.count());
  for (;;) {
    // The earliest due entry; ids break ties, so equal due times fire in start order.
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!it->second.owner) continue;
      if (next == entries_.end() || it->second.due_ms < next->second.due_ms) next = it;
    }
    if (next == entries_.end() || next->second.due_ms > until) break;
    // The clock stands at the entry's due time while it fires, so a timer of 150 ms started by one
    // due at 100 comes due at 250.
    now_ms_ = std::max(now_ms_, next->second.due_ms);
    // Taken out of the map before it runs, as the callback may itself start or cancel timers; the
    // search then begins anew.
    Entry entry = std::move(next->second);
    entries_.erase(next);
    entry.fire();
  }
  now_ms_ = until;
  std::erase_if(entries_, [](const auto& e) { return !e.second.owner; });
}

int ManualTimerSource::pending() const {
  int n = 0;
  for (const auto& [id, e] : entries_) n += e.owner ? 1 : 0;
  return n;
}

std::int64_t ManualTimerSource::next_due_in_ms() const {
  std::int64_t best = -1;
  for (const auto& [id, e] : entries_) {
    if (!e.owner) continue;
    if (best < 0 || e.due_ms - now_ms_ < best) best = e.due_ms - now_ms_;
  }
  return best;
}

}  // namespace velto::ui::frame
