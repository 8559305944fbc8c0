#include "design_system/motion.h"

#include <QJSEngine>

#include <cmath>

#include "design_system/theme.h"

namespace velto::ui {

namespace {
const QString kMotionKey = QStringLiteral("velto.motion");
constexpr double kRestOffset = 1e-4;
constexpr double kRestVelocity = 1e-3;
}  // namespace

SpringState spring_at(const SpringSpec& s, double x0, double v0, double t) {
  const double w0 = std::sqrt(s.stiffness / s.mass);
  const double zeta = s.damping / (2 * std::sqrt(s.stiffness * s.mass));
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double e = std::exp(-zeta * w0 * t);
    const double a = x0;
    const double b = (v0 + zeta * w0 * x0) / wd;
    const double c = std::cos(wd * t), sn = std::sin(wd * t);
    const double x = e * (a * c + b * sn);
    const double v = -zeta * w0 * x + e * (-a * wd * sn + b * wd * c);
    return {x, v};
  }
  if (zeta == 1) {
    const double e = std::exp(-w0 * t);
    const double b = v0 + w0 * x0;
    return {e * (x0 + b * t), e * (b - w0 * (x0 + b * t))};
  }
  const double r = w0 * std::sqrt(zeta * zeta - 1);
  const double r1 = -zeta * w0 + r, r2 = -zeta * w0 - r;
  const double c2 = (v0 - r1 * x0) / (r2 - r1);
  const double c1 = x0 - c2;
  return {c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t), c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t)};
}

MotionChoice parse_motion_choice(const std::optional<QString>& stored) {
  if (stored == QStringLiteral("reduced")) return MotionChoice::reduced;
  if (stored == QStringLiteral("system")) return MotionChoice::system;
  return MotionChoice::full;
}

QString motion_choice_name(MotionChoice c) {
  switch (c) {
    case MotionChoice::reduced: return QStringLiteral("reduced");
    case MotionChoice::system: return QStringLiteral("system");
    case MotionChoice::full: break;
  }
  return QStringLiteral("full");
}

Motion::Motion() {
  connect(Platform::instance(), &Platform::reduceMotionChanged, this, &Motion::update_reduced);
}

Motion* Motion::instance() {
  static Motion* m = new Motion;
  return m;
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Motion::init(PreferenceStore* store) {
  store_ = store;
  choice_ = parse_motion_choice(store ? store->read(kMotionKey) : std::nullopt);
  emit choiceChanged();
  update_reduced();
}

void Motion::setChoice(MotionChoice c) {
  const bool changed = c != choice_;
  choice_ = c;
  if (changed) emit choiceChanged();
  if (store_) store_->write(kMotionKey, motion_choice_name(c));
  update_reduced();
}

void Motion::setChoice(const QString& name) { setChoice(parse_motion_choice(name)); }

bool Motion::reduced() const { return reduced_; }

void Motion::update_reduced() {
  const bool r = choice_ == MotionChoice::reduced ||
                 (choice_ == MotionChoice::system && Platform::instance()->reduceMotion());
  if (r == reduced_) return;
  reduced_ = r;
  emit reducedChanged();
}

// An endless animation whose only job is to report the animation clock's time.
class SpringValue::Clock final : public QAbstractAnimation {
 public:
  explicit Clock(SpringValue* owner) : QAbstractAnimation(owner), owner_(owner) {}
  int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int ms) override { owner_->tick(ms); }

 private:
  SpringValue* owner_;
};

SpringValue::SpringValue(QObject* parent) : QObject(parent), clock_(new Clock(this)) {
  connect(clock_, &QAbstractAnimation::stateChanged, this, &SpringValue::runningChanged);
}

SpringValue::~SpringValue() = default;

bool SpringValue::running() const { return clock_->state() == QAbstractAnimation::Running; }

void SpringValue::setValue(double v) {
  clock_->stop();
  velocity_ = 0;
  if (v == value_) return;
  value_ = v;
  emit valueChanged();
}

void SpringValue::setTarget(double t) {
  if (t == target_ && !running()) {
    if (value_ != t) setValue(t);
    return;
  }
  if (t != target_) {
    target_ = t;
    emit targetChanged();
  }
  clock_->stop();
  x0_ = value_ - target_;
  v0_ = velocity_;
  if (std::fabs(x0_) < kRestOffset && std::fabs(v0_) < kRestVelocity) return;
  clock_->start();
}

void SpringValue::setSpec(const QString& s) {
  if (s == spec_name_) return;
  spec_name_ = s;
  spec_ = s == u"sheet" ? kSpringSheet : s == u"bouncy" ? kSpringBouncy : kSpringPress;
  emit specChanged();
}

void SpringValue::tick(int ms) {
  const SpringState st = spring_at(spec_, x0_, v0_, ms / 1000.0);
  velocity_ = st.velocity;
  double v = target_ + st.offset;
  if (std::fabs(st.offset) < kRestOffset && std::fabs(st.velocity) < kRestVelocity) {
    v = target_;
    velocity_ = 0;
    clock_->stop();
  }
  if (v != value_) {
    value_ = v;
    emit valueChanged();
  }
}

Haptics* Haptics::instance() {
  static Haptics* h = new Haptics;
  return h;
}

Haptics* Haptics::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Haptics::clear() {
  calls_.clear();
  emit called();
}

void Haptics::record(const QString& kind) {
  calls_.append(kind);
  emit called();
}

}  // namespace velto::ui
