// The one source of every timer of the app frame: boot retries, probes, re-attach and LAN retry
// delays, the clock banner's poll, the "after the next frame" steps. The product runs on
// `QtTimerSource` (QTimer); tests run on `ManualTimerSource` and move its time by hand, so no test
// waits.
//
// Guarantees:
//   - `start` runs `fire` once, on the GUI thread, no earlier than `delay` after the call, and
//     never after `cancel(id)` or after `owner` was destroyed.
//   - Timers due at one moment fire in the order they were started.
//   - `now_ms` is monotonic milliseconds from an arbitrary start (the manual source starts at 0).
//   - Ids are never 0 and never reused; cancelling a fired, cancelled or unknown id does nothing.
//
//   timers.start(this, std::chrono::seconds(20), [this] { probe(); });
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace velto::ui::frame {

class TimerSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TimerSource() override = default;

  virtual std::uint64_t start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual void cancel(std::uint64_t id) = 0;
  virtual std::int64_t now_ms() const = 0;
};

// Runs `fire` once on the GUI thread when the event loop next comes round (after the event being
// handled, before any timer), never after `owner` was destroyed. No time passes: it is a step
// "after this one", which a test's event processing runs like the product's.
void defer(QObject* owner, std::function<void()> fire);

// Monotonic milliseconds of the system's steady clock (an arbitrary start): the product's measure
// of an interval where a notifier is handed no timer source; its tests hand it a clock of their own.
std::int64_t steady_now_ms();

class QtTimerSource final : public TimerSource {
  Q_OBJECT
 public:
  explicit QtTimerSource(QObject* parent = nullptr);
  std::uint64_t start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> fire) override;
  void cancel(std::uint64_t id) override;
  std::int64_t now_ms() const override;

 private:
  QElapsedTimer clock_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, QObject*> live_;  // id -> its QTimer
};

// Time stands still until `advance` moves it; timers that come due meanwhile fire in due order
// (a timer started by a firing one fires in the same advance when it comes due within it).
class ManualTimerSource final : public TimerSource {
  Q_OBJECT
 public:
  using TimerSource::TimerSource;
  std::uint64_t start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> fire) override;
  void cancel(std::uint64_t id) override;
  std::int64_t now_ms() const override { return now_ms_; }

  void advance(std::chrono::milliseconds by);
  // Timers not yet fired nor cancelled (of owners still alive).
  int pending() const;
  // Milliseconds from now to the next pending timer; -1 when none is pending.
  std::int64_t next_due_in_ms() const;

 private:
  struct Entry {
    std::int64_t due_ms;
    QPointer<QObject> owner;
    std::function<void()> fire;
  };
  std::int64_t now_ms_ = 0;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Entry> entries_;
};

}  // namespace velto::ui::frame
