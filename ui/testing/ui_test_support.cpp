#include "ui_test_support.h"

#include <QAbstractAnimation>
#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>

namespace velto::ui {

namespace {
class KeepAlive final : public QAbstractAnimation {
 public:
  int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int) override {}
};
}  // namespace

ManualAnimationClock::ManualAnimationClock() : keep_alive_(std::make_unique<KeepAlive>()) {
  install();
  keep_alive_->start();
}

ManualAnimationClock::~ManualAnimationClock() {
  keep_alive_.reset();
  uninstall();
}

void ManualAnimationClock::advance(int ms) {
  QCoreApplication::processEvents();  // animations register their start through queued calls
  while (ms > 0) {
    const int step = std::min(ms, 16);
    elapsed_ += step;
    ms -= step;
    advanceAnimation();
    QCoreApplication::processEvents();
  }
}

void use_bundled_fonts_only() {
  qputenv("FONTCONFIG_FILE", QByteArray(VELTO_UI_FONTS_CONF));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  qputenv("QT_QUICK_BACKEND", "software");
}

}  // namespace velto::ui
