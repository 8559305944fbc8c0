// Test support of the UI: a manual animation clock and the fixed text environment.
//
// `ManualAnimationClock` replaces Qt's animation driver while it lives: animations, springs and
// delays move only when a test calls `advance`. It keeps one endless animation running, so Qt's
// animation timer never stops the driver and never falls back to wall time (which it does between
// animations, and for lone pauses). `use_bundled_fonts_only` points fontconfig at a
// configuration without any font folder, so only the kit's own fonts exist: a text the committed
// fonts cannot draw shows as a missing glyph instead of silently borrowing a system font, and
// pixels match on every machine. Call it before the QGuiApplication exists.
#pragma once

#include <QAnimationDriver>

#include <memory>

class QAbstractAnimation;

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

void use_bundled_fonts_only();

}  // namespace velto::ui
