// Test support of the UI: a manual animation clock and the fixed text environment.
//
// `ManualAnimationClock` replaces Qt's animation driver while it lives: animations, springs and
// delays move only when a test calls `advance`. `use_bundled_fonts_only` points fontconfig at a
// configuration without any font folder, so only the kit's own fonts exist: a text the committed
// fonts cannot draw shows as a missing glyph instead of silently borrowing a system font, and
// pixels match on every machine. Call it before the QGuiApplication exists.
#pragma once

#include <QAnimationDriver>

namespace velto::ui {

class ManualAnimationClock final : public QAnimationDriver {
 public:
  ManualAnimationClock();
  ~ManualAnimationClock() override;
  // Moves the clock by `ms` in frames of at most 16 ms.
  void advance(int ms);
  qint64 elapsed() const override { return elapsed_; }

 protected:
  void advance() override {}  // only `advance(ms)` moves time

 private:
  qint64 elapsed_ = 0;
};

void use_bundled_fonts_only();

}  // namespace velto::ui
