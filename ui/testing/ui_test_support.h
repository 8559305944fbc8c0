// Test support of the UI: a manual animation clock and the fixed text environment.
//
// `ManualAnimationClock` replaces Qt's animation driver while it lives: animations, springs and
// delays move only when a test calls `advance`. It keeps one endless animation running, so Qt's
// animation timer never stops the driver and never falls back to wall time (which it does between
// animations, and for lone pauses). `use_bundled_fonts_only` points fontconfig at a
// configuration without any font folder, so only the kit's own fonts exist: a text the committed
// fonts cannot draw shows as a missing glyph instead of silently borrowing a system font, and
// pixels match on every machine. `use_fixed_test_environment` does the same, and a window's next
// frame comes at the next pass of the event loop instead of after a few ms of wall time, so what a
// frame makes appear starts at the same time on the manual clock however fast the machine (tests
// and screenshots; the benchmarks keep the platform's own pacing, as the terminal has it), and every
// terminal the process starts (a real core in it, or a velto child that inherits its environment)
// runs its LAN on a port of the process's own (`use_lan_of_its_own`). Call
// either before the QGuiApplication exists. `QmlWarnings` keeps the warnings printed while it
// lives, for a test that expects none.
#pragma once

#include <QAnimationDriver>
#include <QRect>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QAbstractAnimation;
class QImage;

namespace velto::ui {

class ManualAnimationClock final : public QAnimationDriver {
 public:
  ManualAnimationClock();
  ~ManualAnimationClock() override;
  // Moves the clock by `ms` in frames of at most 16 ms.
  void advance(int ms);
  // Time since the driver last started, as Qt's animation timer expects: it stops the driver when
  // nothing runs and adds this to its own clock when the driver starts again.
  qint64 elapsed() const override { return elapsed_ - started_at_; }

 protected:
  void advance() override {}  // only `advance(ms)` moves time
  void start() override {
    started_at_ = elapsed_;
    QAnimationDriver::start();
  }

 private:
  qint64 elapsed_ = 0;
  qint64 started_at_ = 0;
  std::unique_ptr<QAbstractAnimation> keep_alive_;
};

// The warnings and criticals printed while it lives (kept, not printed): a view reading a
// notifier that went prints "Cannot read property … of null", a binding that reads what it
// sets "Binding loop detected".
class QmlWarnings {
 public:
  QmlWarnings() {
    kept().clear();
    previous_ = qInstallMessageHandler(&QmlWarnings::keep);
  }
  ~QmlWarnings() { qInstallMessageHandler(previous_); }
  QmlWarnings(const QmlWarnings&) = delete;
  QmlWarnings& operator=(const QmlWarnings&) = delete;
  static QStringList& kept() {
    static QStringList list;
    return list;
  }

 private:
  static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg) kept().append(text);
  }
  QtMessageHandler previous_;
};

void use_bundled_fonts_only();
void use_fixed_test_environment();
// The LAN of this process's terminals kept to this machine and to this process: a UDP port the
// system hands out, held bound for the process's life so that no other process is given it,
// named in VELTO_LAN_LOOPBACK_PORT (core/lan/lan_options.h). Terminals of two tests run side by
// side, or beside scripts/run's, never hear each other. A port already named (a person's, or a
// parent test's) is kept.
void use_lan_of_its_own();

// How a screenshot differs from its reference. Screenshots come out byte for byte the same on every
// machine, so any pixel that is not identical counts: a share of "nearly equal" pixels would let a
// whole missing label through.
struct ScreenshotDifference {
  bool same_size = true;
  qint64 pixels = 0;  // pixels not identical (both images as RGB32)
  QRect box;          // around those pixels
  bool same() const { return same_size && pixels == 0; }
};
ScreenshotDifference screenshot_difference(const QImage& shot, const QImage& reference);

}  // namespace velto::ui
