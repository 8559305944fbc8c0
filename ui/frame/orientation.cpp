/*
 * Decides which screen orientations are allowed and passes that list to an applier callback. The
 * window's diagonal against a threshold gives the device class; class, mode and flip together give
 * the list. User changes also go to the persisters, while the restore methods skip them, so a
 * value being restored is not saved again.
 */
#include "frame/orientation.h"

#include <QJSEngine>

#include <cmath>

namespace velto::ui::frame {

OrientationController::OrientationController(QObject* parent) : QObject(parent) {}

OrientationController* OrientationController::instance() {
  static OrientationController* controller = new OrientationController;
  return controller;
}

OrientationController* OrientationController::create(QQmlEngine*, QJSEngine*) {
  // The one controller is shared and must stay with C++, or a QML engine could delete it.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

double OrientationController::diagonal_inches(QSizeF logical) {
  if (!has_size(logical)) return 0;
  // Taken at 160 logical pixels per inch: 600 x 800 has a diagonal of 1000, so 6.25 inches.
  return std::hypot(logical.width(), logical.height()) / 160.0;
}

bool OrientationController::landscape_situation() const {
  return mode_ == OrientationMode::landscape || (mode_ == OrientationMode::device && is_tablet_);
}

QStringList OrientationController::allowed_orientations() const {
  if (!landscape_situation()) return {QStringLiteral("portrait_up")};
  // Both landscape sides stay allowed; the flip only changes which is listed first.
  if (landscape_right_) return {QStringLiteral("landscape_right"), QStringLiteral("landscape_left")};
  return {QStringLiteral("landscape_left"), QStringLiteral("landscape_right")};
}

void OrientationController::apply() {
  applied_ = true;
  if (applier_) applier_(allowed_orientations());
}

void OrientationController::notify_soon() {
  // Queued, so listeners run from the event loop after the caller has finished, not in the middle
  // of its work.
  QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
}

void OrientationController::setDeviceClass(QSizeF logical) {
  if (has_size(logical)) last_size_ = logical;
  // Until a real size is known the device counts as a tablet; an empty size later keeps the last
  // good one.
  const bool tablet = !has_size(last_size_) || diagonal_inches(last_size_) >= threshold_;
  // The first call goes on even when the class is unchanged, so that an orientation is applied at
  // least once.
  if (applied_ && tablet == is_tablet_) return;
  is_tablet_ = tablet;
  apply();
  notify_soon();
}

void OrientationController::set_mode(OrientationMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  apply();
  if (persisters_.mode) persisters_.mode(mode);
  emit changed();
}

void OrientationController::flip() {
  if (!landscape_situation()) return;
  landscape_right_ = !landscape_right_;
  apply();
  if (persisters_.landscape_right) persisters_.landscape_right(landscape_right_);
  emit changed();
}

bool OrientationController::take_threshold(double inches) {
  threshold_ = inches;
  // The threshold is already stored, so the next setDeviceClass judges by it.
  if (!has_size(last_size_)) return false;
  const bool tablet = diagonal_inches(last_size_) >= threshold_;
  if (tablet == is_tablet_) return false;
  is_tablet_ = tablet;
  apply();
  return true;
}

void OrientationController::setTabletThresholdInches(double inches) {
  if (inches == threshold_) return;
  take_threshold(inches);
  if (persisters_.threshold) persisters_.threshold(inches);
  notify_soon();
}

void OrientationController::restore_tablet_threshold_inches(double inches) {
  if (inches == threshold_) return;
  take_threshold(inches);
  notify_soon();
}

void OrientationController::restore_flip(bool landscape_right) {
  if (landscape_right == landscape_right_) return;
  landscape_right_ = landscape_right;
  // In portrait the flip is only remembered and takes effect when a landscape list is next built.
  if (landscape_situation()) apply();
  notify_soon();
}

void OrientationController::restore_mode(OrientationMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  apply();
  notify_soon();
}

}  // namespace velto::ui::frame
