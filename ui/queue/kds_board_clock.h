// The kitchen board's one periodic timer: made with the board and gone with it, on the frame's timer
// source (a manual one in tests; none: its own QTimer source). Every 20 s it moves `now` (UTC
// milliseconds of the wall clock) and `ticks`, so the ages move on; it reads nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

#include "frame/timer_source.h"

namespace velto::ui::queue {

class KdsBoardClock : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The timer source (set before the board shows; none: the clock's own).
  Q_PROPERTY(QObject* timers READ timers WRITE set_timers NOTIFY timersChanged)
  // The wall clock's start in UTC milliseconds, for tests (0: the system clock).
  Q_PROPERTY(double startUtcMs READ start_utc_ms WRITE set_start_utc_ms NOTIFY tick)
  // The wall clock now, UTC milliseconds since the epoch; moves with each 20 s tick.
  Q_PROPERTY(double now READ now NOTIFY tick)
  // How many 20 s ticks have passed since the board showed; 0 at first.
  Q_PROPERTY(int ticks READ ticks NOTIFY tick)
 public:
  static constexpr int kPeriodMs = 20000;
  explicit KdsBoardClock(QObject* parent = nullptr);
  ~KdsBoardClock() override;

  QObject* timers() const { return timers_; }
  void set_timers(QObject* timers);
  double start_utc_ms() const { return static_cast<double>(start_utc_ms_); }
  void set_start_utc_ms(double ms);
  double now() const;
  int ticks() const { return ticks_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void timersChanged();
  void tick();

 private:
  frame::TimerSource* source();
  void arm();

  QPointer<frame::TimerSource> timers_;
  std::unique_ptr<frame::TimerSource> own_;
  std::uint64_t pending_ = 0;
  frame::TimerSource* armed_on_ = nullptr;
  std::int64_t start_utc_ms_ = 0;
  std::int64_t start_mono_ms_ = 0;
  int ticks_ = 0;
  bool complete_ = false;
};

}  // namespace velto::ui::queue
