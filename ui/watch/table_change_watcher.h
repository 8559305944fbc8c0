// TableChangeWatcher: the core's change stream (watch_tables) turned into change actions, with a
// fallback while the stream is lost.
//
// Guarantees:
//   - Attached, every batch of view names runs the change action once, in arrival order, and
//     resets the re-attach delay.
//   - When the stream ends or fails (also at once), the change action runs once with ["*"] (every
//     screen re-reads), then every 10 s with ["*"] until the next attach, and a re-attach is
//     tried after 1 s, then twice the last delay, at most 30 s (1, 2, 4, 8, 16, 30, 30 ... s).
//   - `start` attaches only when not disposed and neither attached nor waiting to re-attach.
//   - After `dispose` (or destruction) no action runs and no timer is pending.
// All timers go through the given TimerSource; GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/streams.h"
#include "frame/timer_source.h"

namespace velto::ui::watch {

class TableChangeWatcher : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kMinDelay{1000};
  static constexpr std::chrono::milliseconds kMaxDelay{30000};
  static constexpr std::chrono::milliseconds kPoll{10000};

  TableChangeWatcher(frame::TimerSource& timers, core_bridge::CoreHandle core,
                     std::function<void(const QStringList&)> on_change, QObject* parent = nullptr);
  ~TableChangeWatcher() override;

  void start();
  void dispose();

  bool attached() const { return stream_ != nullptr; }
  // The delay of the pending re-attach, or none.
  std::optional<std::chrono::milliseconds> last_delay() const { return last_delay_; }

 private:
  void attach();
  void detached();
  void poll();
  void drop_stream();

  frame::TimerSource& timers_;
  const core_bridge::CoreHandle core_;
  const std::function<void(const QStringList&)> on_change_;
  QPointer<core_bridge::ChangeStream> stream_;
  std::uint64_t reattach_timer_ = 0;
  std::uint64_t poll_timer_ = 0;
  std::optional<std::chrono::milliseconds> last_delay_;
  bool disposed_ = false;
};

}  // namespace velto::ui::watch
