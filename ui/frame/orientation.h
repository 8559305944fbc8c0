// Whether the terminal is a tablet, from its logical screen size, and which screen orientations it
// allows. One controller lives for the process (`instance`); the boot installs its three persisters
// and restores its settings from the vault, and every application frame's orientation probe tells
// it the screen's size.
//
// | mode      | tablet | allowed orientations                                           |
// |-----------|--------|----------------------------------------------------------------|
// | landscape | any    | landscape right then left (left then right without the flip)   |
// | device    | yes    | the same (a "landscape situation")                             |
// | device    | no     | portrait up                                                    |
// | portrait  | any    | portrait up                                                    |
//
// Guarantees:
//   - The diagonal is sqrt(w^2 + h^2) / 160 logical pixels per inch; a terminal is a tablet while no
//     size is known or its diagonal is at least the threshold (7 inches unless set).
//   - Changing the mode, flipping and changing the threshold call their persister only when the
//     value changed; restoring never calls a persister.
//   - `changed` follows every change of state: at once after setMode and flip, on the next turn
//     of the event loop after a device class, threshold or restore change.
//   - The allowed orientations go to the applier (a desktop has none: nothing happens).
//   - GUI thread only.
#pragma once

#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "frame/host_vault.h"

class QQmlEngine;
class QJSEngine;

namespace velto::ui::frame {

class OrientationController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // True while the screen's diagonal reaches the tablet threshold, and while no size is known yet.
  Q_PROPERTY(bool isTablet READ is_tablet NOTIFY changed)
  // True when landscape right is preferred over left; true until flipped (the flip is stored).
  Q_PROPERTY(bool landscapeRight READ landscape_right NOTIFY changed)
  // True when the screen is held landscape: mode "landscape", or "device" on a tablet.
  Q_PROPERTY(bool landscapeSituation READ landscape_situation NOTIFY changed)
  // The orientation setting: "landscape", "device" (the default) or "portrait".
  Q_PROPERTY(QString mode READ mode_name NOTIFY changed)
  // The diagonal in inches from which the terminal counts as a tablet; 7 unless set.
  Q_PROPERTY(double tabletThresholdInches READ tablet_threshold_inches NOTIFY changed)
  // "landscape_right", "landscape_left", "portrait_up", in order of preference.
  Q_PROPERTY(QStringList allowedOrientations READ allowed_orientations NOTIFY changed)
 public:
  explicit OrientationController(QObject* parent = nullptr);
  static OrientationController* instance();
  static OrientationController* create(QQmlEngine*, QJSEngine*);

  static double diagonal_inches(QSizeF logical);

  Q_INVOKABLE void setDeviceClass(QSizeF logical);
  void set_mode(OrientationMode mode);
  Q_INVOKABLE void setMode(const QString& name) { set_mode(parse_orientation_mode(name)); }
  Q_INVOKABLE void flip();
  Q_INVOKABLE void setTabletThresholdInches(double inches);
  void restore_mode(OrientationMode mode);
  void restore_flip(bool landscape_right);
  void restore_tablet_threshold_inches(double inches);

  struct Persisters {
    std::function<void(OrientationMode)> mode;
    std::function<void(double)> threshold;
    std::function<void(bool)> landscape_right;
  };
  void set_persisters(Persisters persisters) { persisters_ = std::move(persisters); }
  void set_applier(std::function<void(const QStringList&)> applier) { applier_ = std::move(applier); }

  bool is_tablet() const { return is_tablet_; }
  bool landscape_right() const { return landscape_right_; }
  bool applied() const { return applied_; }
  OrientationMode mode() const { return mode_; }
  QString mode_name() const { return orientation_mode_name(mode_); }
  double tablet_threshold_inches() const { return threshold_; }
  QSizeF last_size() const { return last_size_; }
  bool landscape_situation() const;
  QStringList allowed_orientations() const;

 signals:
  void changed();

 private:
  static bool has_size(QSizeF s) { return s.width() > 0 && s.height() > 0; }
  void apply();
  void notify_soon();
  // The threshold change shared by set and restore; true when the tablet flag changed.
  bool take_threshold(double inches);

  double threshold_ = kDefaultTabletThresholdInches;
  QSizeF last_size_;
  bool is_tablet_ = true;
  bool landscape_right_ = true;
  bool applied_ = false;
  OrientationMode mode_ = OrientationMode::device;
  Persisters persisters_;
  std::function<void(const QStringList&)> applier_;
};

}  // namespace velto::ui::frame
