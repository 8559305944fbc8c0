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

enum class MotionChoice { full, reduced, system };
MotionChoice parse_motion_choice(const std::optional<QString>& stored);
QString motion_choice_name(MotionChoice c);

class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString choice READ choiceName NOTIFY choiceChanged)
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
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(QString spec READ spec WRITE setSpec NOTIFY specChanged)  // "press", "sheet", "bouncy"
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
