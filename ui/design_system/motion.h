// Motion: the three springs of the kit, the user's motion choice and the one "reduced" test every
// animated part asks, a damped spring that runs on Qt's animation clock, and the haptics recorder.
//
// Guarantees:
//   - "velto.motion" is read once by `Motion::init`: "reduced" and "system" exactly, anything else full.
//     `setChoice` always writes the choice, even an unchanged one.
//   - `reduced` is true for the choice `reduced`, and for `system` while the platform asks for less motion.
//   - Springs advance only when the animation clock does, so a test's manual QAnimationDriver drives them.
//   - GUI thread only.
#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

class PreferenceStore;

struct SpringSpec {
  double mass;
  double stiffness;
  double damping;  // coefficient = ratio * 2 * sqrt(mass * stiffness)
};
inline constexpr SpringSpec kSpringSheet{1, 300, 31.176914536239796};
inline constexpr SpringSpec kSpringPress{1, 620, 35.85571084220755};
inline constexpr SpringSpec kSpringBouncy{1, 520, 22.80350850198276};

// The spring's offset from its target and its velocity after `t` seconds, from offset x0 and
// velocity v0 (closed form for under-, critically and over-damped springs).
struct SpringState {
  double offset;
  double velocity;
};
SpringState spring_at(const SpringSpec& spec, double x0, double v0, double t);

// The kit's cubic-bezier curves (CSS cubic-bezier(x1, y1, x2, y2)), in one table.
enum class Curve {
  easeOut,      // (0, 0, 0.58, 1)
  easeIn,       // (0.42, 0, 1, 1): ease-out flipped, the reverse run of an ease-out animation
  easeInOut,    // (0.42, 0, 0.58, 1)
  standard,     // (0.4, 0, 0.2, 1)
  overshoot,    // (0.34, 1.56, 0.64, 1): passes 1 before settling at 1
  flightX,      // (0.3, 0.5, 0.5, 1)
  settleRing,   // (0.45, 0, 0.2, 1)
  settleCheck,  // (0.2, 0.8, 0.3, 1)
};
// The curve at t (clamped to 0..1); exact to 1e-9 in x.
double curve_value(Curve curve, double t);
std::optional<Curve> curve_from_name(QStringView name);

enum class MotionChoice { full, reduced, system };
MotionChoice parse_motion_choice(const std::optional<QString>& stored);
QString motion_choice_name(MotionChoice c);

class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The staff's stored motion choice: "full", "reduced" or "system"; "full" for anything else.
  Q_PROPERTY(QString choice READ choiceName NOTIFY choiceChanged)
  // True while animations are cut short: the choice "reduced", or "system" with the platform asking.
  Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
  // The standard state change of the kit: 220 ms, none at all while motion is reduced.
  Q_PROPERTY(int standard READ standard NOTIFY reducedChanged)
 public:
  static Motion* instance();
  static Motion* create(QQmlEngine*, QJSEngine*);

  void init(PreferenceStore* store);
  MotionChoice choice() const { return choice_; }
  QString choiceName() const { return motion_choice_name(choice_); }
  void setChoice(MotionChoice c);
  Q_INVOKABLE void setChoice(const QString& name);
  bool reduced() const;
  int standard() const { return reduced() ? 0 : 220; }
  // A curve of the table by name ("easeOut", "overshoot", ...) at t; t itself for an unknown name.
  Q_INVOKABLE double curve(const QString& name, double t) const;

 signals:
  void choiceChanged();
  void reducedChanged();

 private:
  Motion();
  void update_reduced();
  PreferenceStore* store_ = nullptr;
  MotionChoice choice_ = MotionChoice::full;
  bool reduced_ = false;
};

// A value that springs towards `target` on the animation clock. Changing the target mid-flight
// starts a new spring from the current value and velocity, so quick changes blend without a jump.
class SpringValue : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The spring's current value, moving on the animation clock; setting it jumps there at rest (1 at first).
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
  // Where the spring is heading (1 at first); a new target springs on from the value and velocity now.
  Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(QString spec READ spec WRITE setSpec NOTIFY specChanged)  // "press", "sheet", "bouncy"
  // True while the spring is still moving towards its target; false at rest.
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
 public:
  explicit SpringValue(QObject* parent = nullptr);
  ~SpringValue() override;

  double value() const { return value_; }
  void setValue(double v);  // jumps there, at rest
  double target() const { return target_; }
  void setTarget(double t);
  QString spec() const { return spec_name_; }
  void setSpec(const QString& s);
  bool running() const;
  double velocity() const { return velocity_; }
  // Springs from the current value to `target`, starting with `velocity` (units per second).
  Q_INVOKABLE void springTo(double target, double velocity);

 signals:
  void valueChanged();
  void targetChanged();
  void specChanged();
  void runningChanged();

 private:
  class Clock;
  void tick(int ms);
  SpringSpec spec_ = kSpringPress;
  QString spec_name_ = QStringLiteral("press");
  double value_ = 1.0;
  double velocity_ = 0;
  double target_ = 1.0;
  double x0_ = 0, v0_ = 0;
  Clock* clock_;
};

// The three haptic kinds. Terminals have no haptic hardware: a call is recorded and does nothing else.
class Haptics : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The haptic kinds asked for since the last clear, oldest first ("selection", "impact", "warning").
  Q_PROPERTY(QStringList calls READ calls NOTIFY called)
 public:
  static Haptics* instance();
  static Haptics* create(QQmlEngine*, QJSEngine*);
  Q_INVOKABLE void selection() { record(QStringLiteral("selection")); }
  Q_INVOKABLE void impact() { record(QStringLiteral("impact")); }
  Q_INVOKABLE void warning() { record(QStringLiteral("warning")); }
  Q_INVOKABLE void clear();
  QStringList calls() const { return calls_; }

 signals:
  void called();

 private:
  Haptics() = default;
  void record(const QString& kind);
  QStringList calls_;
};

}  // namespace velto::ui
